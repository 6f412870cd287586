# The audio engine's cross-thread tests under ThreadSanitizer (a unit-only build of one target).
tsan_suite() {
  local log=$results/tsan.log
  {
    cmake --preset tsan && cmake --build --preset tsan --target nubrel_audio_engine_test &&
      TSAN_OPTIONS="halt_on_error=1" timeout 600 "$root/build/tsan/audio-engine/nubrel_audio_engine_test" \
        --gtest_filter='RenderConcurrency*:Broadcast*:AudioEngine*:EngineCapture*:CapturePump*:CaptureQueue*' --gtest_output="xml:$results/tsan.xml"
  } >"$log" 2>&1 || { tail -n 60 "$log"; return 1; }
}
tsan_suite || status=1
