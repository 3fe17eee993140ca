// Runs before main: the save folder is mounted on IndexedDB and read back, and main waits for it.
// Module.tilecryptSync() copies the folder back; one asked for during a copy runs after it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/store';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('tilecrypt-store');
  FS.syncfs(true, function (err) {
    if (err) console.warn('tilecrypt: the saved game could not be read back: ' + err);
    removeRunDependency('tilecrypt-store');
  });
  var running = false, again = false;
  Module.tilecryptSyncs = 0;
  Module.tilecryptSync = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn('tilecrypt: the saved game could not be written: ' + err);
      else Module.tilecryptSyncs++;
      if (again) { again = false; Module.tilecryptSync(); }
    });
  };
});

// Browsers start a page's audio suspended and let it run only from an event a person caused.
// The end of a touch is such an event, its start is not (and the game's touch handlers keep the
// browser from making mouse clicks of touches): the audio is resumed at every such event while
// it is suspended.
(function () {
  function resumeAudio() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (event) {
    document.addEventListener(event, resumeAudio, true);
  });
})();
