# The cross-thread tests of base's async primitives, the audio engine and the radio transport
# under ThreadSanitizer: the one program that scripts/test builds in the tsan preset
# (tests/CMakeLists.txt). All of them share one limit of twenty minutes.
tsan_suite() {
  local log=$results/tsan.log program=$root/build/tsan/tests/nubrel_tsan_test
  local options="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt"
  local cases='Broadcast*:AsyncLock*:RenderConcurrency*:AudioEngine*:EngineCapture*:CapturePump*'
  cases+=':CaptureQueue*:DeviceSupervisor*:SelectAudioDevices*:RadioTransportStress*:RadioRuntime*'
  [ -x "$program" ] || { echo "tsan: $program is not built" >&2; return 1; }
  TSAN_OPTIONS=$options timeout 1200 "$program" --gtest_filter="$cases" \
    --gtest_output="xml:$results/tsan.xml" >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
}
tsan_suite || status=1
