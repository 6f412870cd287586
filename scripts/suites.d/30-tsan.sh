# The cross-thread tests of base's async primitives, the audio engine and the radio transport
# under ThreadSanitizer: the tsan build compiles only their one program (tests/CMakeLists.txt).
tsan_suite() {
  local log=$results/tsan.log
  local options="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt"
  local cases='Broadcast*:AsyncLock*:RenderConcurrency*:AudioEngine*:EngineCapture*:CapturePump*:CaptureQueue*'
  cases+=':DeviceSupervisor*:SelectAudioDevices*:RadioTransportStress*:RadioRuntime*'
  {
    cmake --preset tsan &&
      cmake --build --preset tsan -j "$jobs" --target nubrel_tsan_test &&
      TSAN_OPTIONS=$options timeout 1200 "$root/build/tsan/tests/nubrel_tsan_test" \
        --gtest_filter="$cases" --gtest_output="xml:$results/tsan.xml"
  } >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
}
tsan_suite || status=1
