// The functions the web adapter calls (host/web/page.h); the page itself (index.html) keeps the
// canvas, the overlays and the sound context in Module.page.
mergeInto(LibraryManager.library, {
  quimbarone_show: function (rgba, width, height, tick) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, tick);
  },
  // Returns to the program at the deadline (milliseconds of performance.now()), or when the page
  // wakes it; meanwhile the browser runs the page.
  quimbarone_sleep_until: function (deadline) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.wakeAt(deadline, wakeUp);
    });
  },
  quimbarone_wake: function () {
    Module.page.wakeSoon();
  },
  quimbarone_toggle_fullscreen: function () {
    Module.page.toggleFullscreen();
  },
  quimbarone_seed: function (decimal) {
    Module.page.seed = UTF8ToString(decimal);
  },
  quimbarone_held: function (held) {
    Module.page.setHeld(held !== 0);
  },
  quimbarone_ended_at: function (tick) {
    Module.page.ran.lastTick = tick;
  },
  quimbarone_screenshot: function () {
    Module.page.screenshot();
  },
  quimbarone_screenshot_as_seen: function (rgba, width, height, tick) {
    Module.page.screenshotAsSeen(HEAPU8.slice(rgba, rgba + width * height * 4), width, height,
                                 tick);
  },
  quimbarone_sound_available: function () {
    return Module.page.audio ? 1 : 0;
  },
  quimbarone_sound_start: function (rate) {
    Module.page.sound = {rate: rate, base: null, end: 0, playing: new Set(), overlap: 0, lag: null,
                         anchors: 0, cut: 0};
  },
  // Each piece starts where the stream puts it, the clock's present a margin ahead of the
  // context's. The stream is anchored anew when it falls behind the context's time (the first
  // piece; the page stalled while the context played on) or runs far ahead of it (the context
  // stood still while the clock went on): the music then goes on with the picture, never twice
  // over, and never trails it for long.
  quimbarone_sound_queue: function (samples, count, first, clockSeconds) {
    const sound = Module.page.sound;
    const context = Module.page.audio;
    if (!sound || !context) return;
    const margin = 0.03, drift = 0.1;
    const now = context.currentTime;
    let at = sound.base === null ? -1 : sound.base + first / sound.rate;
    if (at < now + 0.005 || sound.base + clockSeconds - now > margin + drift) {
      for (const node of sound.playing) node.stop();
      sound.playing.clear();
      sound.base = now + margin - clockSeconds;
      at = Math.max(sound.base + first / sound.rate, now + 0.005);
      sound.end = Math.min(sound.end, now);
      sound.anchors += 1;
    }
    // What the page's test looks at: pieces that overlap, and how far the music trails the clock.
    sound.overlap = Math.max(sound.overlap, sound.end - at);
    const lag = sound.base + clockSeconds - now;
    sound.lag = sound.lag ? [Math.min(sound.lag[0], lag), Math.max(sound.lag[1], lag)] : [lag, lag];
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
    sound.end = at + count / sound.rate;
  },
  // What was scheduled and not yet heard is cut: the lead, a fraction of a second.
  quimbarone_sound_stop: function () {
    const sound = Module.page.sound;
    Module.page.sound = null;
    if (!sound) return;
    if (Module.page.audio) sound.cut = Math.max(0, sound.end - Module.page.audio.currentTime);
    Module.page.lastSound = sound;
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
  quimbarone_check_failed: function (message, status) {
    Module.page.checked({error: UTF8ToString(message), status: status});
  },
});
