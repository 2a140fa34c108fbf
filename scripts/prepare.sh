# shellcheck shell=bash
# Shared set-up of run.sh and test.sh: installs the Debian packages that are missing and
# builds with CMake. Sourced, not run.

packages=(
  cmake g++ make pkg-config
  libgtest-dev
  libbullet-dev freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev xvfb
  iproute2 iptables util-linux socat
)

install_missing_packages() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build_into DIR [CMAKE OPTION...]
build_into() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Starts Xvfb on a free display and exports DISPLAY; stop_x_server ends it and waits until
# it has gone. Fails when no server comes up within 10 seconds.
start_x_server() {
  local display_file display
  display_file=$(mktemp)
  # -noreset: the server would otherwise restart whenever its last window closes,
  # turning away the windows of tests that start at that moment.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
  x_server_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  display=$(cat "$display_file")
  rm -f "$display_file"
  if [ -z "$display" ]; then
    stop_x_server
    echo "Xvfb did not start: no X server for the windows" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

stop_x_server() {
  [ -z "${x_server_pid:-}" ] || kill "$x_server_pid" 2>/dev/null || true
  [ -z "${x_server_pid:-}" ] || wait "$x_server_pid" 2>/dev/null || true
  x_server_pid=
}
