# The audio engine's and the radio transport's cross-thread tests under ThreadSanitizer (a
# unit-only build of their two targets).
tsan_suite() {
  local log=$results/tsan.log
  {
    cmake --preset tsan && cmake --build --preset tsan --target nubrel_audio_engine_test nubrel_radio_test &&
      TSAN_OPTIONS="halt_on_error=1" timeout 600 "$root/build/tsan/audio-engine/nubrel_audio_engine_test" \
        --gtest_filter='RenderConcurrency*:Broadcast*:AudioEngine*:EngineCapture*:CapturePump*:CaptureQueue*:DeviceSupervisor*:SelectAudioDevices*' --gtest_output="xml:$results/tsan.xml" &&
      TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt" \
        timeout 600 "$root/build/tsan/radio/nubrel_radio_test" \
        --gtest_filter='RadioTransportStress*:RadioRuntime*' --gtest_output="xml:$results/tsan-radio.xml"
  } >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
}
tsan_suite || status=1
