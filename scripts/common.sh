# Shared by the scripts: which CMake preset to use and where its build lives.
# TUVO_PRESET=dev picks the developer build (sanitizers); the default is the plain debug build.
TUVO_PRESET="${TUVO_PRESET:-ci}"
TUVO_BUILD_DIR="build/${TUVO_PRESET}"
export TUVO_PRESET
