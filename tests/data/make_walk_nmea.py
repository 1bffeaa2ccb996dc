#!/usr/bin/python3
"""Writes walk-hole1.nmea: a player on hole 1 of `make-course --holes 2 --seed 1`, standing on
the tee for forty seconds (so a client that connects late, as under a sanitizer, still finds
the walk ahead), then walking north up the fairway 60 m a second. GGA and RMC per fix, with checksums."""
import functools
import pathlib

METRES_PER_DEGREE = 6378137.0 * 0.017453292519943
BASE_LON, BASE_LAT = 8.50020204811029, 47.30008983152841
EAST = 88.1


def checksum(body):
    return "%02X" % functools.reduce(lambda a, c: a ^ ord(c), body, 0)


def degrees_minutes(value, width, positive, negative):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    whole = int(value)
    return "%0*d%07.4f" % (width, whole, (value - whole) * 60), hemisphere


lines = []
north = [60] * 40 + list(range(120, 420, 60))
for second, z in enumerate(north):
    lat = BASE_LAT + z / METRES_PER_DEGREE
    lon = BASE_LON + EAST / METRES_PER_DEGREE
    t = "0930%02d.00" % second
    la, lh = degrees_minutes(lat, 2, "N", "S")
    lo, oh = degrees_minutes(lon, 3, "E", "W")
    for body in ("GPGGA,%s,%s,%s,%s,%s,1,09,0.9,420.0,M,48.0,M,," % (t, la, lh, lo, oh),
                 "GPRMC,%s,A,%s,%s,%s,%s,1.2,0.0,241226,,,A" % (t, la, lh, lo, oh)):
        lines.append("$%s*%s" % (body, checksum(body)))
pathlib.Path(__file__).with_name("walk-hole1.nmea").write_text("\r\n".join(lines) + "\r\n")
