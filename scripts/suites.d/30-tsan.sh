# The cross-thread tests of base's async primitives, the audio engine and the radio transport
# under ThreadSanitizer (a unit-only build of their three targets).
tsan_suite() {
  local log=$results/tsan.log
  local options="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt"
  {
    cmake --preset tsan &&
      cmake --build --preset tsan --target nubrel_base_test nubrel_audio_engine_test nubrel_radio_test &&
      TSAN_OPTIONS=$options timeout 600 "$root/build/tsan/base/nubrel_base_test" \
        --gtest_filter='Broadcast*:AsyncLock*' --gtest_output="xml:$results/tsan-base.xml" &&
      TSAN_OPTIONS=$options timeout 600 "$root/build/tsan/audio-engine/nubrel_audio_engine_test" \
        --gtest_filter='RenderConcurrency*:Broadcast*:AudioEngine*:EngineCapture*:CapturePump*:CaptureQueue*:DeviceSupervisor*:SelectAudioDevices*' --gtest_output="xml:$results/tsan.xml" &&
      TSAN_OPTIONS=$options timeout 600 "$root/build/tsan/radio/nubrel_radio_test" \
        --gtest_filter='RadioTransportStress*:RadioRuntime*' --gtest_output="xml:$results/tsan-radio.xml"
  } >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
}
tsan_suite || status=1
