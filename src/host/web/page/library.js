// The functions the web adapter calls (host/web/page.h); the page itself (index.html) keeps the
// canvas, the overlays and the sound context in Module.page.
mergeInto(LibraryManager.library, {
  quimbarone_show: function (rgba, width, height) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  // Returns to the program at the deadline (milliseconds of performance.now()); meanwhile the
  // browser runs the page.
  quimbarone_sleep_until: function (deadline) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wakeAt(deadline, wakeUp);
    });
  },
  quimbarone_toggle_fullscreen: function () {
    Module.page.toggleFullscreen();
  },
  quimbarone_sound_available: function () {
    return Module.page.audio ? 1 : 0;
  },
  quimbarone_sound_start: function (rate) {
    Module.page.sound = {rate: rate, base: null, playing: new Set()};
  },
  // Each piece starts where the stream puts it; after a stall (a hidden tab) the stream is
  // anchored anew a little ahead of the context's time.
  quimbarone_sound_queue: function (samples, count, first, clockSeconds) {
    const sound = Module.page.sound;
    const context = Module.page.audio;
    if (!sound || !context) return;
    const margin = 0.03;
    let at = sound.base === null ? -1 : sound.base + first / sound.rate;
    if (at < context.currentTime + 0.005) {
      sound.base = context.currentTime + margin - clockSeconds;
      at = Math.max(sound.base + first / sound.rate, context.currentTime + 0.005);
    }
    const buffer = context.createBuffer(1, count, sound.rate);
    const channel = buffer.getChannelData(0);
    const from = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (let i = 0; i < count; ++i) channel[i] = from[i] / 32768;
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(context.destination);
    node.onended = function () { sound.playing.delete(node); };
    sound.playing.add(node);
    node.start(at);
  },
  quimbarone_sound_stop: function () {
    const sound = Module.page.sound;
    Module.page.sound = null;
    if (!sound) return;
    for (const node of sound.playing) node.stop();
  },
  quimbarone_check_result: function (ticksAndDigests, pairs, soundDigest, soundSamples, status) {
    const all = HEAPU32.subarray(ticksAndDigests >> 2, (ticksAndDigests >> 2) + 2 * pairs);
    Module.page.checked({
      ticks: Array.from(all.filter(function (_, i) { return i % 2 == 0; })),
      digests: Array.from(all.filter(function (_, i) { return i % 2 == 1; })),
      soundDigest: soundDigest >>> 0,
      soundSamples: soundSamples,
      status: status,
    });
  },
});
