# Shared by ./run and ./test: installs what is missing, registers the SQL Server driver, builds.
# Sourced, not run.

BOVANEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BOVANEL_BUILD=${BOVANEL_BUILD:-$BOVANEL_ROOT/build}

# libharfbuzz-dev and libfontconfig-dev find the report font (fonts-liberation2) and cut the subset
# of it that a report's PDF embeds; libicu-dev compares the embedded server's text as SQL Server does.
bovanel_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev unixodbc-dev odbcinst tdsodbc
                  libgtest-dev libgmock-dev libharfbuzz-dev libfontconfig-dev fonts-liberation2 libicu-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get install -y --no-install-recommends "${missing[@]}" ||
        { as_root apt-get update && as_root apt-get install -y --no-install-recommends "${missing[@]}"; }
}

# Debian's FreeTDS registers itself as "FreeTDS"; the application asks for "SQL Server". The
# package's own script does it, as the package does when installed.
register_sql_server_driver() {
    odbcinst -q -d -n "SQL Server" >/dev/null 2>&1 && return 0
    as_root "$BOVANEL_ROOT/packaging/register-sql-server-driver"
}

# Builds the targets named, or everything. A checkout moved or copied elsewhere brings the build
# of its old place along: its configuration is made again for this place.
build_bovanel() {
    local cache="$BOVANEL_BUILD/CMakeCache.txt"
    if [ -f "$cache" ] && ! { grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$BOVANEL_ROOT" "$cache" &&
                             grep -qxF "CMAKE_CACHEFILE_DIR:INTERNAL=$BOVANEL_BUILD" "$cache"; }; then
        rm -rf "$cache" "$BOVANEL_BUILD/CMakeFiles"
    fi
    cmake -S "$BOVANEL_ROOT" -B "$BOVANEL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BOVANEL_BUILD" -j "$(nproc)" ${1:+--target "$@"}
}
