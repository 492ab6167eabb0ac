# Debian packages the build, the tests and the game need. Sourced by scripts/test, scripts/play
# and scripts/soak.
NIMBUS_PACKAGES=(
  cmake ninja-build g++ clang pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev librecast-dev libsdl2-dev libimgui-dev libstb-dev libsqlite3-dev nlohmann-json3-dev
  libgl-dev libgles-dev libegl-dev libgl1-mesa-dri mesa-utils fonts-dejavu-core
  xvfb xauth libclang-rt-14-dev
)

nimbus_install_packages() {
  local missing=()
  for p in "${NIMBUS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
