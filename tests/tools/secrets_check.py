"""No secret in what the viewer says: an encrypted course (encrypted and wrapped with the openssl
command line) is loaded through inspect and host scripts, right and with every kind of failure,
and every output line and callback is scanned for the private key and the raw AES key and IV in
each encoding we know. Usage: secrets_check.py GOLFVIEW"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

golfview = sys.argv[1]
work = tempfile.mkdtemp(prefix="golfview-secrets-")
outputs = []


def run(*args, env=None, check=True):
    result = subprocess.run(args, capture_output=True, text=True, env=env)
    outputs.append(result.stdout + result.stderr)
    if check and result.returncode != 0:
        raise SystemExit(f"{args[0]} {args[1]} failed: {result.stderr}")
    return result.stdout + result.stderr


def path(*parts):
    return os.path.join(work, *parts)


def wrap(raw, pem):
    src = path("raw.bin")
    with open(src, "wb") as f:
        f.write(raw)
    out = subprocess.run(["openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", pem, "-pkeyopt",
                          "rsa_padding_mode:oaep", "-pkeyopt", "rsa_oaep_md:sha1", "-pkeyopt",
                          "rsa_mgf1_md:sha1", "-in", src], capture_output=True, check=True).stdout
    os.remove(src)
    return base64.b64encode(out).decode()


def encrypt_course(src, dst, key, iv):
    os.makedirs(dst, exist_ok=True)
    for name in sorted(os.listdir(src)):
        if name.endswith((".shp", ".dbf")):
            subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", key.hex(), "-iv", iv.hex(), "-in",
                            os.path.join(src, name), "-out", os.path.join(dst, name)], check=True)
        elif not name.endswith(".shx"):
            shutil.copy(os.path.join(src, name), os.path.join(dst, name))


try:
    run(golfview, "keygen", "--private-out", path("key.xml"), "--public-out", path("key.pem"))
    run(golfview, "keygen", "--private-out", path("other.xml"), "--public-out", path("other.pem"))
    run(golfview, "make-course", path("plain"), "--holes", "2", "--elevation-points", "800", "--seed", "6")
    key, iv = os.urandom(32), os.urandom(16)
    encrypt_course(path("plain"), path("good"), key, iv)
    wrapped = {"EncryptedKey": wrap(key, path("key.pem")), "EncryptedIV": wrap(iv, path("key.pem"))}

    # The failures: a key wrapped for another viewer, a wrong IV, a damaged last block (bad
    # padding), missing layers, a truncated file, and wrapped texts that are no base64.
    cases = {"good": (path("good"), wrapped)}
    cases["wrong-key"] = (path("good"), {**wrapped, "EncryptedKey": wrap(key, path("other.pem"))})
    cases["wrong-iv"] = (path("good"), {**wrapped, "EncryptedIV": wrap(os.urandom(16), path("key.pem"))})
    cases["not-base64"] = (path("good"), {"EncryptedKey": "%%%not base64%%%", "EncryptedIV": "@@"})
    shutil.copytree(path("good"), path("damaged"))
    with open(path("damaged", "fairway.shp"), "r+b") as f:
        f.seek(-1, os.SEEK_END)
        last = f.read(1)
        f.seek(-1, os.SEEK_END)
        f.write(bytes([last[0] ^ 0x5A]))
    cases["bad-padding"] = (path("damaged"), wrapped)
    shutil.copytree(path("good"), path("missing"))
    for name in ("green.shp", "green.dbf", "perimeter.dbf"):
        os.remove(path("missing", name))
    cases["missing-files"] = (path("missing"), wrapped)
    shutil.copytree(path("good"), path("truncated"))
    with open(path("truncated", "teebox.shp"), "r+b") as f:
        f.truncate(37)
    cases["truncated"] = (path("truncated"), wrapped)

    env = dict(os.environ, GOLFVIEW_PRIVATE_KEY_FILE=path("key.xml"))
    for name, (folder, keys) in cases.items():
        with open(path(f"{name}.json"), "w") as f:
            json.dump(keys, f)
        run(golfview, "inspect", folder, "--private-key", path("key.xml"), "--wrapped", path(f"{name}.json"),
            "--elevation", "--json", "--hole", "1", check=False)
        run(golfview, "inspect", folder, "--private-key", path("key.xml"), "--wrapped", path(f"{name}.json"),
            "--hole", "1", "--labels", check=False)
        course = json.dumps({"FilesPath": folder, **keys, "HoleNumber": 1})
        with open(path(f"{name}.hostscript"), "w") as f:
            f.write(f"Load3DView {course}\nwait-hole\nShowHole {{\"HoleNumber\": 2}}\nframes 30\n"
                    "UpdateSettings {\"DistanceUnit\": 2}\nframes 5\nUnload3DView\nframes 5\n")
        run(golfview, "host-script", path(f"{name}.hostscript"), "--private-key", path("key.xml"), check=False)
        run(golfview, "host-script", path(f"{name}.hostscript"), env=env, check=False)
    # The wrong private key altogether.
    run(golfview, "host-script", path("good.hostscript"), "--private-key", path("other.xml"), check=False)

    text = "\n".join(outputs)
    # The runs did go through the failures they are for.
    for expected in ("orbelHoleLoaded", "DecryptFileStream Exception", "orbelHoleUnloaded"):
        assert expected in text, f"no {expected!r} in the outputs"

    needles = {}

    def add(label, raw):
        needles[f"{label} hex"] = raw.hex()
        needles[f"{label} HEX"] = raw.hex().upper()
        for b64 in (base64.b64encode(raw), base64.urlsafe_b64encode(raw)):
            needles[f"{label} base64"] = b64.decode()
            needles[f"{label} base64 unpadded"] = b64.decode().rstrip("=")
        for sep in (", ", ",", " "):
            needles[f"{label} bytes '{sep}'"] = sep.join(str(b) for b in raw)

    add("AES key", key)
    add("AES IV", iv)
    private = ET.parse(path("key.xml")).getroot()
    needles["private key XML"] = open(path("key.xml")).read().strip()[:64]
    for part in ("D", "P", "Q", "DP", "DQ", "InverseQ"):
        value = private.find(part).text.strip()
        raw = base64.b64decode(value)
        needles[f"private {part} base64"] = value
        needles[f"private {part} hex"] = raw.hex()
        needles[f"private {part} HEX"] = raw.hex().upper()
        needles[f"private {part} decimal"] = str(int.from_bytes(raw, "big"))
    found = [label for label, needle in needles.items() if needle and needle in text]
    # Encodings that cut lines: the longest run of a needle's first 24 characters.
    found += [label for label, needle in needles.items()
              if len(needle) >= 24 and re.search(re.escape(needle[:24]), text) and label not in found]
    assert not found, f"secrets in the output: {found}"
    print(f"secrets: ok ({len(outputs)} runs, {len(text.splitlines())} lines, {len(needles)} encodings)")
finally:
    shutil.rmtree(work, ignore_errors=True)
