"""Writes the web page's folder into a ZIP under the ZIP's own name, so that two builds of one
commit give the same bytes: the files in the order of their names, each readable by all and
dated at the time given in seconds since 1970, UTC, with no other time and no owner.

    python3 pagina-zip.py SECONDS FOLDER ZIP
"""
import sys
import time
import zipfile
from pathlib import Path

seconds, folder, target = int(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
# A ZIP's dates begin in 1980.
date = time.gmtime(max(seconds, 315532800))[:6]
with zipfile.ZipFile(target, "w") as archive:
    for file in sorted(folder.iterdir()):
        entry = zipfile.ZipInfo(f"{target.stem}/{file.name}", date)
        entry.create_system = 3  # Unix, whose permissions the next line gives
        entry.external_attr = 0o100644 << 16
        archive.writestr(entry, file.read_bytes(), zipfile.ZIP_DEFLATED, 9)
