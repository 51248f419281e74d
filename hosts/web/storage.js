// storage.js - the saved game of the page: the settings folder kept in IndexedDB, one live tab.
//
// Run before the program (emcc --pre-js, after page.js), which calls `Module.crapsStorage.begin` as
// the page runs (the records are read while the program downloads), `start` before the program
// starts (they become the folder's files) and `store` whenever the game wrote one of its files.
// - The folder's files live in the program's memory; each is one record of the database named
//   after the folder (store "FILE_DATA", key: the file's path, value {timestamp: Date, mode,
//   contents: Uint8Array}). Records are read and written one by one, each in a transaction of its
//   own: a record that cannot be read (a timestamp that is not a date, not a file, contents that
//   are not bytes, not directly in the folder) is set aside under "<key>.bad" with one console
//   line, and every other record loads and saves as usual. Records set aside are left alone.
// - One live game per folder across the tabs of a browser (Web Locks): a tab that finds the game
//   open in another one says so and offers to take over; taking over moves the lock, and the tab
//   that lost it stops storing and says so.
// - Without IndexedDB (or when it cannot be opened) the game runs in memory and the player is told
//   once that progress will not be kept.
// - The browser may close the connection itself (a full disk, its storage cleared): it is opened
//   again at the next store. A store that fails is tried again with a growing delay (a second, then
//   two, ... up to half a minute) until it goes through, so a change is stored once there is room
//   again even when the game makes no other. A record is never replaced by an empty file, nor
//   deleted while the folder's file is only missing because it cannot be read. A full device is
//   told as such ("This device is out of room"), once.
// - Opening or reading the database at the start is tried a few times (a full disk may refuse it
//   for a moment); should it still fail, the game runs in memory and says so, and nothing stored is
//   written over: a later start finds the saved game as it was.
// What tests read: window.crapsState.storage = {state, setAside, failures, reopened, retries}; state
// is 'starting', 'waiting' (open in another tab), 'live', 'lost' (taken over) or 'memory'.
(function () {
  var STORE = 'FILE_DATA';
  var VERSION = 21;
  var storage = { state: 'starting', setAside: [], failures: 0, reopened: 0, retries: 0 };
  Module.crapsStorage = storage;
  var folder = '', db = null, known = {}, warned = {}, told = {};

  function report() {
    if (window.crapsState) window.crapsState.storage = storage;
  }

  // A panel over the page: a title, a text and an optional button.
  var panel = null;
  function showPanel(title, text, button, onPress) {
    if (!panel) {
      panel = document.createElement('div');
      panel.id = 'storage-panel';
      panel.style.cssText = 'position:absolute;left:50%;top:50%;transform:translate(-50%,-50%);min-width:280px;' +
        'max-width:420px;padding:16px 20px;background:#f4f4f4;color:#111;border-radius:8px;font:16px sans-serif;' +
        'box-shadow:0 4px 20px rgba(0,0,0,0.6);z-index:10';
      document.body.appendChild(panel);
    }
    panel.textContent = '';
    var h = document.createElement('h1');
    h.style.cssText = 'font-size:17px;margin:0 0 8px';
    h.textContent = title;
    var p = document.createElement('div');
    p.id = 'storage-text';
    p.textContent = text;
    panel.appendChild(h);
    panel.appendChild(p);
    var b = document.createElement('button');
    b.id = 'storage-button';
    b.style.cssText = 'float:right;margin-top:12px;font-size:16px;padding:4px 16px';
    b.textContent = button || 'OK';
    b.onclick = function () {
      hidePanel();
      if (onPress) onPress();
      else if (Module.canvas) Module.canvas.focus();
    };
    panel.appendChild(b);
    panel.style.display = 'block';
  }
  function hidePanel() { if (panel) panel.style.display = 'none'; }

  var OUT_OF_ROOM = 'This device is out of room, so your progress could not be saved. Free some space on it: ' +
    'the game keeps your progress and saves it as soon as there is room.';

  function inMemory(why, full) {
    storage.state = 'memory';
    report();
    console.warn('craps: ' + why + '; the game runs in memory');
    if (full) {
      showPanel('Progress not saved', 'This device is out of room, so the saved game cannot be opened now. ' +
        'This game is not saved; free some space and open the page again to go on with the saved one.');
      return;
    }
    showPanel('Progress will not be kept', 'This browser does not let the page store its data, so the game ' +
      'starts afresh every time it is opened.');
  }

  // Whether a failure is the device's lack of room: the browser says so, or it fails (or closed the
  // connection) with less than a few megabytes left to the site.
  // (The browser's estimate of the room left is no help: it stays as it was on a full disk.)
  function noRoom(err) {
    return !!err && (err.name === 'QuotaExceededError' ||
      /NO_SPACE|no space|disk is full|quota/i.test(String(err.message || err)));
  }
  function outOfRoom(err, then) { then(noRoom(err)); }

  // --- the records ---------------------------------------------------------------------------
  function indexedDb() {
    try { return window.indexedDB || null; } catch (e) { return null; }
  }

  function openDb(then) {
    var req;
    try { req = indexedDb().open(folder, VERSION); } catch (e) { return then(e); }
    req.onupgradeneeded = function (e) {
      var d = req.result, files;
      files = d.objectStoreNames.contains(STORE) ? e.target.transaction.objectStore(STORE) : d.createObjectStore(STORE);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onsuccess = function () { adopt(req.result); then(null, req.result); };
    req.onerror = function (e) { e.preventDefault(); then(req.error || new Error('cannot open')); };
    req.onblocked = function () { then(new Error('blocked by an older page')); };
  }

  // The connection in use; the browser may close it (a full disk): it is opened again when needed.
  var closedByBrowser = false;
  function adopt(opened) {
    db = opened;
    opened.onversionchange = function () { opened.close(); if (db === opened) db = null; };
    opened.onclose = function () {
      if (db !== opened) return;
      db = null;
      closedByBrowser = true;
      console.warn('craps: the browser closed the stored game\'s database; it is opened again at the next store');
    };
  }
  // `then(err)` once `db` is open (opened again when the browser closed it).
  function connected(then) {
    if (db) return then(null);
    openDb(function (err) {
      if (err) return then(err);
      storage.reopened++;
      then(null);
    });
  }

  // Why a record cannot be loaded as one of the folder's files, or '' when it can.
  function unreadable(key, value) {
    if (typeof key !== 'string' || key.indexOf(folder + '/') !== 0) return '';  // not ours: not touched
    if (key.slice(folder.length + 1).indexOf('/') >= 0) return 'not directly in the folder';
    if (!value || typeof value !== 'object') return 'not a record';
    if (!(value.timestamp instanceof Date) || isNaN(value.timestamp.getTime())) return 'its timestamp is not a date';
    if (typeof value.mode !== 'number' || !FS.isFile(value.mode)) return 'not a file';
    if (!(value.contents instanceof Uint8Array)) return 'its contents are not bytes';
    return '';
  }
  function setAsideName(key) { return /\.bad$/.test(key); }

  // Each record in a transaction of its own: one that fails costs only itself.
  function dropIfClosed(err) {
    if (err && err.name === 'InvalidStateError') db = null;  // the connection is closing or closed
  }
  function put(key, value, then) {
    try {
      var t = db.transaction([STORE], 'readwrite');
      t.objectStore(STORE).put(value, key);
      t.oncomplete = function () { then(null); };
      t.onabort = t.onerror = function (e) { if (e) e.preventDefault(); then(t.error || new Error('aborted')); t.onabort = t.onerror = null; };
    } catch (e) { then(e); }
  }
  function remove(key, then) {
    try {
      var t = db.transaction([STORE], 'readwrite');
      t.objectStore(STORE).delete(key);
      t.oncomplete = function () { then(null); };
      t.onabort = t.onerror = function (e) { if (e) e.preventDefault(); then(t.error || new Error('aborted')); t.onabort = t.onerror = null; };
    } catch (e) { then(e); }
  }

  function setAside(key, value, why, then) {
    var aside = key + '.bad';
    console.warn('craps: the stored record ' + key + ' cannot be read (' + why + '); set aside as ' + aside);
    storage.setAside.push(key);
    put(aside, value, function (err) {
      if (err) return then();  // left where it is; it is skipped again next time
      remove(key, function () { then(); });
    });
  }

  // Reads every record (keys and values one by one); `then(err, records)`. The good ones become
  // the folder's files later (`loadRecords`), once the program's file system is there.
  function readRecords(then) {
    var records = [];
    try {
      var t = db.transaction([STORE], 'readonly');
      var cursor = t.objectStore(STORE).openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (!c) return;
        records.push({ key: c.key, value: c.value });
        c.continue();
      };
      t.oncomplete = function () { then(null, records); };
      t.onabort = t.onerror = function (e) { if (e) e.preventDefault(); then(t.error || new Error('cannot read')); };
    } catch (e) { then(e); }
  }
  function loadRecords(records, then) {
    var bad = [];
    records.forEach(function (r) {
      if (typeof r.key !== 'string' || r.key.indexOf(folder + '/') !== 0 || setAsideName(r.key)) return;
      var why = unreadable(r.key, r.value);
      if (why) return bad.push({ key: r.key, value: r.value, why: why });
      try {
        FS.writeFile(r.key, r.value.contents);
        FS.chmod(r.key, r.value.mode);
        FS.utime(r.key, r.value.timestamp.getTime(), r.value.timestamp.getTime());
        known[r.key] = FS.stat(r.key).mtime.getTime();
      } catch (e) {
        bad.push({ key: r.key, value: r.value, why: String(e) });
      }
    });
    (function next() {
      if (!bad.length) return then(null);
      var b = bad.shift();
      setAside(b.key, b.value, b.why, next);
    })();
  }

  // --- storing -------------------------------------------------------------------------------
  // Every file of the folder changed since it was last stored is written; a file gone is deleted.
  // `done(error, stored)`: stored is false when this tab stores nothing (in memory, taken over).
  storage.store = function (done) {
    if (storage.state !== 'live') return done(null, false);
    connected(function (err) {
      if (err) {
        storage.failures++;
        console.warn('craps: the stored game cannot be opened again (' + err + ')');
        return failedStore(err, done);
      }
      storeFiles(done);
    });
  };
  function storeFiles(done) {
    var names;
    try { names = FS.readdir(folder); } catch (e) { return done(e); }
    var jobs = [], seen = {};
    // The settings file last: the bankroll's generation in it names a record of the table's file
    // already written, which must never reach the database after it.
    names.sort(function (a, b) { return (a === 'settings.plist') - (b === 'settings.plist'); });
    names.forEach(function (name) {
      if (name === '.' || name === '..' || /\.tmp(-[A-Za-z0-9]{6})?$/.test(name)) return;
      var path = folder + '/' + name, st;
      try { st = FS.stat(path); } catch (e) { return; }
      if (!FS.isFile(st.mode)) return;
      seen[path] = true;
      var mtime = st.mtime.getTime();
      if (known[path] === mtime) return;
      jobs.push(function (then) {
        var contents = FS.readFile(path);
        // A file caught empty (never a state the game's files have) never replaces a record.
        if (!contents.length) return then(null, path);
        put(path, { timestamp: new Date(mtime), mode: st.mode, contents: contents }, function (err) {
          if (!err) known[path] = mtime;
          dropIfClosed(err);
          then(err, path);
        });
      });
    });
    Object.keys(known).forEach(function (path) {
      if (seen[path]) return;
      jobs.push(function (then) {
        remove(path, function (err) {
          if (!err) delete known[path];
          dropIfClosed(err);
          then(err, path);
        });
      });
    });
    var failed = null;
    (function next() {
      if (storage.state !== 'live') return done(null, false);  // taken over meanwhile: nothing more
      if (!jobs.length) {
        if (failed) return failedStore(failed, done);
        retryDelay = 0;
        closedByBrowser = false;
        roomLacking = false;
        return done(null, true);
      }
      jobs.shift()(function (err, path) {
        if (err) {
          failed = failed || err;
          roomLacking = roomLacking || noRoom(err);
          storage.failures++;
          if (!warned[path]) console.warn('craps: ' + path + ' cannot be stored (' + err + ')');
          warned[path] = true;
        }
        next();
      });
    })();
  }

  // A store that failed: told, and tried again after a growing delay (the files not stored still
  // differ from the stored ones, so any later store takes them too).
  var retryDelay = 0, retryTimer = null;
  function failedStore(err, done) {
    tellFailure(err);
    retryDelay = Math.min(retryDelay ? retryDelay * 2 : 1000, 30000);
    if (!retryTimer) {
      retryTimer = setTimeout(function () {
        retryTimer = null;
        storage.retries++;
        if (Module.crapsSyncStorage) Module.crapsSyncStorage();
      }, retryDelay);
    }
    done(err, true);
  }

  // A store that failed is told once per kind of failure; the files not stored are tried again at
  // the next store (their times still differ from the stored ones).
  // Every failure since the last store that went through counts (the one that closed the connection
  // says why; the next ones say only that it is closed), over a short while for those under way.
  var roomLacking = false, telling = null;
  function tellFailure(err) {
    roomLacking = roomLacking || noRoom(err);
    if (telling) return;
    telling = setTimeout(function () {
      telling = null;
      tellNow(err);
    }, 400);
  }
  function tellNow(err) {
    var kind = (err && err.name) || String(err);
    // A connection the browser closed fails every store with InvalidStateError: the cause is what
    // made it close.
    var closed = closedByBrowser || kind === 'InvalidStateError';
    outOfRoom(err, function (fullNow) {
      var full = fullNow || roomLacking;
      var cause = full ? 'room' : closed ? 'closed' : kind;
      if (told[cause]) return;
      told[cause] = true;
      if (full) return showPanel('Progress not saved', OUT_OF_ROOM);
      showPanel('Progress not saved', closed
        ? 'Your progress could not be saved: the browser closed the saved game. The game keeps your progress ' +
          'and saves it as soon as the browser lets it.'
        : 'Your progress could not be saved: the browser refused to store it (' + kind + '). The game keeps ' +
          'it and tries again.');
    });
  }

  // --- one live tab --------------------------------------------------------------------------
  function lockName() { return 'craps-store:' + folder; }

  // Holds the lock until it is taken by another tab.
  function hold(lock, live) {
    return new Promise(function (release) {
      storage.release = release;
      live();
    });
  }
  function lost() {
    if (storage.state !== 'live') return;
    storage.state = 'lost';
    report();
    console.warn('craps: the game was taken over in another tab; this one no longer stores anything');
    showPanel('Playing in another tab', 'The game was taken over in another tab. Nothing played here is ' +
      'saved any more.', 'Play here', function () { location.reload(); });
  }

  // A reload finds the lock of the page it replaces until that page is gone: a few tries first.
  function takeLock(live, tries) {
    var locks = navigator.locks;
    if (!locks) return live();  // no way to know: as before, every tab stores
    tries = tries === undefined ? 4 : tries;
    locks.request(lockName(), { ifAvailable: true }, function (lock) {
      if (lock) return hold(lock, live);
      if (tries > 0) {
        setTimeout(function () { takeLock(live, tries - 1); }, 150);
        return null;
      }
      storage.state = 'waiting';
      report();
      var status = document.getElementById('status');
      if (status) status.textContent = 'The game is open in another tab.';
      showPanel('Open in another tab', 'The game is already open in another tab of this browser. Play it here ' +
        'instead? The other tab then stops saving.', 'Play here', function () {
        // A write the other tab had under way lands first.
        locks.request(lockName(), { steal: true }, function (l) {
          return hold(l, function () { setTimeout(live, 250); });
        }).catch(lost);
      });
      return null;
    }).catch(lost);
  }

  // The stored game is read as soon as the page runs (`begin`), while the program downloads; at
  // the program's start (`start`, before it runs) the records read become the folder's files.
  var read = null, whenRead = [];  // read: {records} or {memory: why, full} once the reading is over
  function finishRead(result) {
    read = result;
    whenRead.splice(0).forEach(function (f) { f(); });
  }
  storage.begin = function (settingsFolder) {
    if (folder) return;
    folder = settingsFolder;
    report();
    if (!indexedDb()) return finishRead({ memory: 'no IndexedDB in this browser' });
    takeLock(function () {
      // A few tries, a growing delay apart: a full disk may refuse the database for a moment.
      var tries = 0;
      (function attempt() {
        openDb(function (err) {
          if (!err) {
            return readRecords(function (err2, records) {
              if (!err2) return finishRead({ records: records });
              retry(err2, 'read');
            });
          }
          retry(err, 'opened');
        });
      })();
      function retry(err, what) {
        if (db) { try { db.close(); } catch (e) { /* gone already */ } db = null; }
        if (++tries < 4) {
          console.warn('craps: the stored game cannot be ' + what + ' (' + err + '); trying again');
          return setTimeout(attempt, 250 * Math.pow(2, tries));
        }
        // Never the first start's files over a saved game that could not be read: in memory.
        outOfRoom(err, function (full) {
          finishRead({ memory: 'the stored game cannot be ' + what + ' (' + err + ')', full: full });
        });
      }
    });
  };
  storage.start = function (settingsFolder, ready) {
    storage.begin(settingsFolder);
    function go() {
      if (read.memory) {
        inMemory(read.memory, read.full);
        return ready();
      }
      loadRecords(read.records, function () {
        storage.state = 'live';
        report();
        ready();
      });
    }
    if (read) go();
    else whenRead.push(go);
  };
})();
