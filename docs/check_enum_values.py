#!/usr/bin/env python3
"""Fails on an enum value of the reference without documentation.

Doxygen before 1.9.7 does not warn about them (WARN_IF_UNDOC_ENUM_VAL came later); this reads
its XML output (build/docs/xml) and names every such value with its enum's FILE:LINE.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ElementTree


def described(element):
    return any("".join(element.find(part).itertext()).strip()
               for part in ("briefdescription", "detaileddescription")
               if element.find(part) is not None)


def main(xml_dir):
    missing = []
    for path in sorted(glob.glob(os.path.join(xml_dir, "*.xml"))):
        for enum in ElementTree.parse(path).iter("memberdef"):
            if enum.get("kind") != "enum":
                continue
            where = enum.find("location")
            place = f"{where.get('file')}:{where.get('line')}" if where is not None else path
            for value in enum.iter("enumvalue"):
                if not described(value):
                    missing.append(f"{place}: the value {value.findtext('name')} of "
                                   f"{enum.findtext('name')} is not documented")
    for line in sorted(set(missing)):
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build/docs/xml"))
