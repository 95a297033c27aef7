# Sourced by the scripts that run Windows programs: a throwaway Wine prefix, removed on exit,
# and no Wine debug chatter.
KV_WINE=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d /tmp/kv-wine.XXXXXX)
  export WINEPREFIX
  KV_WINE_THROWAWAY=1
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
# The displays the tests start (Xvfb) have no window manager, and Wine waits two seconds on every
# top-level window it hides (a closing editor's) for a manager to confirm it; a throwaway prefix
# lets Wine place its windows itself, as the Linux hosts' windows are there.
if [ -n "${KV_WINE_THROWAWAY:-}" ]; then
  "$KV_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
fi
