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
"$KV_WINE" wineboot -i >/dev/null 2>&1 || true
