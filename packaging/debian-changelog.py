#!/usr/bin/env python3
"""Makes the Debian changelog from the upstream CHANGELOG.md.

Usage: debian-changelog.py CHANGELOG.md VERSION MAINTAINER OUTPUT

Each `## VERSION (YYYY-MM-DD)` heading becomes one entry, dated that day at
noon UTC so the package's bytes do not depend on the build, and each `- `
change one `  * ` item, wrapped at 78 columns. The newest entry must be
VERSION, the version being built: a release whose changes were not written
down fails here."""
import datetime
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")


def entries(text):
    """[(version, date, [change, ...]), ...] in the file's order."""
    found = []
    for line in text.splitlines():
        heading = HEADING.match(line)
        if heading:
            found.append((heading.group(1), heading.group(2), []))
        elif found and line.startswith("- "):
            found[-1][2].append(line[2:].strip())
        elif found and found[-1][2] and line.startswith("  ") and line.strip():
            found[-1][2][-1] += " " + line.strip()
    return found


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, version, maintainer, output = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        found = entries(f.read())
    if not found or found[0][0] != version:
        newest = found[0][0] if found else "none"
        sys.exit(f"{source}: the newest version is {newest}, not {version}: add its changes")
    parts = []
    for v, day, changes in found:
        if not changes:
            sys.exit(f"{source}: version {v} lists no change")
        # Markdown's code quotes mean nothing in a Debian changelog.
        items = ["\n".join(textwrap.wrap(c.replace("`", ""), 78, initial_indent="  * ",
                                         subsequent_indent="    ")) for c in changes]
        date = datetime.datetime.strptime(day, "%Y-%m-%d").replace(hour=12, tzinfo=datetime.timezone.utc)
        parts.append(f"quelt ({v}) unstable; urgency=medium\n\n" + "\n".join(items) +
                     f"\n\n -- {maintainer}  {date.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
