# Sourced by the scripts that run Windows programs: a throwaway Wine prefix, removed on exit,
# and no Wine debug chatter.
KV_WINE=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d /tmp/kv-wine.XXXXXX)
  export WINEPREFIX
  trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
fi
# In a throwaway prefix the user is named with characters outside every ANSI code page, so that
# the user's profile, temporary and Documents folders (the preset folder) test paths of any
# characters; Wine takes the user's name from USER, so it stays set while the prefix is used.
# Documents links to a throwaway home, never to the real one.
if [ ! -e "$WINEPREFIX/drive_c/users" ]; then
  export USER="Jürgen 田中"
  mkdir -p "$WINEPREFIX/home"
  HOME="$WINEPREFIX/home" "$KV_WINE" wineboot -i >/dev/null 2>&1 || true
else
  "$KV_WINE" wineboot -i >/dev/null 2>&1 || true
fi
