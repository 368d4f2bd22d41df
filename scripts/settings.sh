# Settings the scripts share (sourced, not run): the module's version, read from the one
# place it is kept (project() in CMakeLists.txt), the Qt that the Windows and the
# ThreadSanitizer lanes build from Debian's source packages, and the caches they build
# it into, outside the checkout (TESSIVANE_CACHE, default
# ${XDG_CACHE_HOME:-$HOME/.cache}/tessivane).
tessivane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tessivane_version=$(sed -nE 's/^project\(tessivane VERSION ([0-9.]+).*/\1/p' "$tessivane_root/CMakeLists.txt")
tessivane_cache=${TESSIVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessivane}

# The version of Debian's qtbase and qtdeclarative sources, written into each cache's
# completion marker and its folder name.
qt_source_version=5.15.8

windows_cache=$tessivane_cache/windows
windows_qt=$windows_cache/qt-$qt_source_version-i686-w64-mingw32
windows_gtest=$windows_cache/googletest-i686-w64-mingw32
windows_toolchain=$tessivane_root/cmake/i686-w64-mingw32.cmake
windows_build=$tessivane_root/build-windows

tsan_cache=$tessivane_cache/tsan
tsan_qt=$tsan_cache/qt-$qt_source_version-tsan
tsan_gtest=$tsan_cache/googletest-tsan
tsan_build=$tessivane_root/build-tsan

# What a Windows program of the lane needs under Wine: the lane's own prefix (made on first
# use; a user's is neither needed nor touched), the search path of its DLLs (the compiler's runtime, Qt's,
# the copilot client library's add-on folder; Windows has no rpath) and Qt's settings.
# Wine hands a Windows process no QT_* variable of ours: WINEQT_X reaches it as QT_X.
windows_runtime_env() {
  export WINEPREFIX=$windows_cache/wine-prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
  wineserver -w
  local search=() dll dir
  for dll in libstdc++-6.dll libwinpthread-1.dll; do
    search+=("$(dirname "$(i686-w64-mingw32-g++-posix -print-file-name=$dll)")")
  done
  search+=("$windows_qt/bin" "$windows_build/bin/addons/pelquist")
  WINEPATH=
  for dir in "${search[@]}"; do WINEPATH+="$(winepath -w "$dir");"; done
  export WINEPATH
  export WINEQT_QPA_PLATFORM=offscreen WINEQT_PLUGIN_PATH="$(winepath -w "$windows_qt/plugins")"
}
