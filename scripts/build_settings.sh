# Settings shared by the build scripts (sourced, not run).

# Jobs: one per processor this process may run on (a CPU-pinned run counts only its own).
qz_jobs=$(nproc 2>/dev/null || echo 2)

# The compiler cache (when ccache is installed) serves the objects of another clone of the
# project on this machine too: paths below the source tree are hashed relative to it.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

# qz_configure DIR [cmake arguments...]
# Configures the build tree DIR from the source tree: with Ninja when it is installed
# (a tree configured before keeps the generator it has).
qz_configure() {
  local dir=$1
  shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
  fi
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
}
