// The page's side of the game: the command line from the address, the preference folder in
// the browser's storage, toasts, sharing, the device's id, sound and full screen on the first
// touch. The game reaches it as Module.plimzoHost.
'use strict';

(function () {
  var status = document.getElementById('status');
  var params = new URLSearchParams(location.search);

  // ?start=launcher&trace=1&rank-host=127.0.0.1&rank-port=8080&seed=7 become the game's options;
  // ?script=TEXT is a script of timed touches (the headless runner's format), run from the start.
  var scriptFile = '/script.txt';
  function commandLine() {
    var args = [];
    var named = ['start', 'seed', 'rank-host', 'rank-port', 'rank-timeout', 'language'];
    named.forEach(function (name) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    });
    if (params.get('trace') === '1') args.push('--trace', '/dev/stdout');
    if (params.get('autoplay') === '1') args.push('--autoplay');
    if (params.has('script')) args.push('--script', scriptFile);
    return args;
  }

  // Where SDL keeps the game's preference folder; mounted from IndexedDB before the game
  // starts, copied back after every write and when the page is hidden or left.
  var prefsRoot = '/libsdl';
  var syncing = false;
  var syncAgain = false;
  function syncPreferences() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('preferences: the browser storage refused the copy (' + err + ')');
      if (syncAgain) {
        syncAgain = false;
        syncPreferences();
      }
    });
  }

  function toast(text) {
    var box = document.createElement('div');
    box.className = 'toast';
    box.textContent = text;
    document.getElementById('toasts').appendChild(box);
    setTimeout(function () { box.style.opacity = '0'; }, 2000);
    setTimeout(function () { box.remove(); }, 2400);
  }

  function share(text) {
    var data = { title: document.title, text: text || document.title, url: location.href };
    if (navigator.share) {
      navigator.share(data).catch(function () {});
      return;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(data.text + ' ' + data.url).then(
        function () { toast('Link copied'); }, function () {});
    }
  }

  // A random id made once and kept in the browser: the page has no device identifier.
  function deviceId() {
    var key = 'plimzo.deviceId';
    var id = null;
    try { id = localStorage.getItem(key); } catch (e) {}
    if (!id) {
      var bytes = new Uint8Array(16);
      crypto.getRandomValues(bytes);
      id = Array.prototype.map.call(bytes, function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
      try { localStorage.setItem(key, id); } catch (e) {}
    }
    return id;
  }

  // Browsers start sound only after a gesture; the first touch also asks for the whole
  // screen and for landscape, where the browser allows it.
  var firstGesture = true;
  function onGesture() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (!firstGesture) return;
    firstGesture = false;
    if (params.get('fullscreen') === '0') return;
    var root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, onGesture, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && window.FS) syncPreferences();
  });
  window.addEventListener('pagehide', function () { if (window.FS) syncPreferences(); });

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: commandLine(),
    preRun: [function () {
      if (params.has('script')) FS.writeFile(scriptFile, params.get('script'));
      // Every frame's times (work, present, interval in ms) to a file the benchmarks read.
      if (params.get('framelog') === '1') ENV.PLIMZO_FRAME_LOG = '/frames.log';
      FS.mkdir(prefsRoot);
      FS.mount(IDBFS, {}, prefsRoot);
      addRunDependency('preferences');
      FS.syncfs(true, function (err) {
        if (err) console.warn('preferences: the browser storage could not be read (' + err + ')');
        removeRunDependency('preferences');
      });
    }],
    onRuntimeInitialized: function () { status.remove(); },
    // The game's loop drew its first frame in the first animation frame after its start,
    // just before this callback of the same frame.
    postRun: [function () {
      requestAnimationFrame(function () { Module.firstFrameMs = performance.now(); });
    }],
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) { if (status.parentNode) status.textContent = text || ''; },
    plimzoHost: { toast: toast, share: share, deviceId: deviceId, syncPreferences: syncPreferences },
  };
})();
