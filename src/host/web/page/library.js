// The functions the web adapter calls (host/web/page.h); the page itself (index.html) keeps the
// canvas, the overlays and the sound context in Module.page.
mergeInto(LibraryManager.library, {
  quimbarone_show: function (rgba, width, height, tick, seconds, shownAt) {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, tick,
                     seconds, shownAt);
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
  quimbarone_record: function (query) {
    Module.page.ran.record = UTF8ToString(query);
  },
  quimbarone_witness: function (time, tick, digest, afterEnd) {
    Module.page.witnessed(time, tick, digest >>> 0, afterEnd !== 0);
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
    Module.page.sound = {rate: rate, base: null, delay: 0, end: 0, playing: new Set(), overlap: 0,
                         lag: null, anchors: 0, cut: 0, offsets: []};
  },
  // Sample s (the display clock's s / rate seconds) is heard a fixed delay after the clock is
  // there: the context's own latency and a little room, at most 50 ms. The stream is anchored
  // anew where it strays from that by more than two ticks (the first piece; a stall, a hold or a
  // suspended context, after which the clock goes on where it stopped; the two clocks' drift):
  // the music then goes on with the picture, never twice over. Each piece starts where the stream
  // puts it; the part already due is left out.
  quimbarone_sound_queue: function (samples, count, first, clockSeconds, origin) {
    const sound = Module.page.sound;
    const context = Module.page.audio;
    if (!sound || !context) return;
    const now = context.currentTime;
    const heard = Module.page.heardMapping(context);
    if (sound.base === null) {
      sound.delay = Math.min(0.05, heard.latency + 0.02);
    }
    // The context's time at which the clock's 0 is heard, that delay after the clock's origin.
    const base = heard.context + (origin + 1000 * sound.delay - heard.performance) / 1000;
    if (sound.base === null || Math.abs(sound.base - base) > 0.03) {
      for (const node of sound.playing) node.stop();
      sound.playing.clear();
      sound.base = base;
      sound.end = Math.min(sound.end, now);
      sound.anchors += 1;
    }
    let at = sound.base + first / sound.rate;
    const skip = Math.max(0, now + 0.005 - at);
    // What the page's test looks at: pieces that overlap, and how far the music trails the clock.
    sound.overlap = Math.max(sound.overlap, sound.end - (at + skip));
    const lag = (heard.performance + 1000 * (sound.base + clockSeconds - heard.context) -
                 (origin + 1000 * clockSeconds)) / 1000;
    sound.lag = sound.lag ? [Math.min(sound.lag[0], lag), Math.max(sound.lag[1], lag)] : [lag, lag];
    if (skip >= count / sound.rate) return;
    const buffer = context.createBuffer(1, count, sound.rate);
    const channel = buffer.getChannelData(0);
    const from = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (let i = 0; i < count; ++i) channel[i] = from[i] / 32768;
    const node = context.createBufferSource();
    node.buffer = buffer;
    if (!Module.page.gain) {
      Module.page.gain = context.createGain();
      Module.page.gain.gain.value = Module.page.volume / 100;
      Module.page.gain.connect(context.destination);
    }
    node.connect(Module.page.gain);
    node.onended = function () { sound.playing.delete(node); };
    sound.playing.add(node);
    node.start(at + skip, skip);
    sound.end = at + count / sound.rate;
  },
  // The display clock's seconds whose sound is heard at browser time at (milliseconds, at most
  // a frame ahead); not a number without a stream.
  quimbarone_sound_heard: function (at) {
    const sound = Module.page.sound;
    const context = Module.page.audio;
    if (!sound || !context || sound.base === null) return NaN;
    const heard = Module.page.heardMapping(context);
    // Never past what the context will have played by then: it stands still while suspended.
    const then = heard.context + (at - heard.performance) / 1000;
    const played = context.currentTime + Math.max(0, at - performance.now()) / 1000;
    return Math.min(then, played) - sound.base;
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
