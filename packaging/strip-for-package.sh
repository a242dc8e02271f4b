#!/bin/sh
# Strips a program for the Debian package as Debian's own tools do: the
# symbols not needed for linking, and the compiler's .comment and .note
# sections, which lintian counts as unneeded.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
