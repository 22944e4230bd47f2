#!/usr/bin/env python3
"""Builds patch.tgz, the web-radio archive, the same bytes on every build.

Members are "./"-relative, owned by fidelio:fidelio with files 666 and folders
777, except "./gzip" (root:root, 644), as the installer on the appliance
expects them. The archive root itself is not stored, so unpacking leaves the
import folder's own owner and mode alone.
"""
import argparse
import gzip
import io
import pathlib
import tarfile

MTIME = 1765756800  # fixed, so that the archive does not change between builds
FIDELIO = ("fidelio", 1000)
ROOT = ("root", 0)


def add(tar, name, data=None, *, directory=False, owner=FIDELIO, mode=None):
    info = tarfile.TarInfo("./" + name)
    info.mtime = MTIME
    info.uname = info.gname = owner[0]
    info.uid = info.gid = owner[1]
    if directory:
        info.type = tarfile.DIRTYPE
        info.mode = 0o777 if mode is None else mode
        tar.addfile(info)
    else:
        info.size = len(data)
        info.mode = 0o666 if mode is None else mode
        tar.addfile(info, io.BytesIO(data))


def old_arrangement(tree):
    """The member "gzip": a gzip'd tar of the earlier layout under audio/import/Patch/."""
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        add(tar, "audio/import/Patch", directory=True, owner=ROOT, mode=0o755)
        add(tar, "audio/import/Patch/README", (tree / "old_arrangement_README").read_bytes(),
            owner=ROOT, mode=0o644)
    return gzip.compress(raw.getvalue(), compresslevel=9, mtime=0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tree", required=True, type=pathlib.Path)
    ap.add_argument("--cgi", required=True, type=pathlib.Path)
    ap.add_argument("--genres", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    a = ap.parse_args()

    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        add(tar, "wget", directory=True)
        for path in sorted((a.tree / "wget").rglob("*")):
            name = path.relative_to(a.tree).as_posix()
            if path.is_dir():
                add(tar, name, directory=True)
            else:
                add(tar, name, path.read_bytes())
        add(tar, "webradiogenres.xml", a.genres.read_bytes())
        add(tar, "shoutduck.cgi", a.cgi.read_bytes())
        for name in ("perl", "libssl.so.2", "libcrypto.so.2"):
            add(tar, name, (a.tree / name).read_bytes())
        add(tar, "gzip", old_arrangement(a.tree), owner=ROOT, mode=0o644)
    a.out.write_bytes(gzip.compress(raw.getvalue(), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
