// access.js - the page's accessible mirror of the game, run before the program (emcc --pre-js).
//
// The canvas is one picture to a screen reader or a keyboard. So the page keeps, over it, real
// buttons for what can be done on the screen shown, each placed over its picture (a magnifier
// follows it), named as the player reads it, in the game's reading order; they take no pointer or
// touch events (the canvas keeps every touch), and a keyboard press or a screen reader's activation
// sends the control's action back to the game, which does exactly what a finger does there
// (game::performControl). Texts of a dialog or a page are there to be read. A polite live region
// says what the game announces (a roll's result, a notice), once each.
//
// The game's side: web_controls (the list as JSON), web_perform_control, web_announcements.
// What tests read: window.crapsAccess (the list shown, the announcements made).
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var kPollMs = 120;
  var state = { screen: '', json: '', list: null, said: [], ready: false };
  window.crapsAccess = state;
  var root = null, live = null, heading = null, elements = [];

  var css =
    '#access { position: absolute; left: 0; top: 0; width: 0; height: 0; pointer-events: none; }' +
    '#access .control { position: absolute; margin: 0; padding: 0; border: 0; background: transparent;' +
    '  color: transparent; pointer-events: none; font: 1px sans-serif; overflow: hidden; }' +
    '#access .control:focus { outline: none; }' +
    '#access .control:focus-visible { outline: 3px solid #ffd23f; outline-offset: 2px;' +
    '  box-shadow: 0 0 0 2px #000, 0 0 0 7px rgba(0, 0, 0, 0.55); border-radius: 4px; }' +
    '.sr-only { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; overflow: hidden;' +
    '  clip: rect(0 0 0 0); white-space: nowrap; border: 0; }';

  function build() {
    if (root) return;
    var style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
    root = document.createElement('main');
    root.id = 'access';
    root.setAttribute('aria-label', 'Craps Table');
    heading = document.createElement('h1');
    heading.className = 'sr-only';
    root.appendChild(heading);
    live = document.createElement('div');
    live.id = 'announce';
    live.className = 'sr-only';
    live.setAttribute('role', 'status');
    live.setAttribute('aria-live', 'polite');
    document.body.appendChild(root);
    document.body.appendChild(live);
  }

  // The game's box (scene points, origin bottom-left) over the canvas as the page shows it.
  function place(el, box, list) {
    var r = Module.canvas.getBoundingClientRect();
    var sx = r.width / list.width, sy = r.height / list.height;
    el.style.left = (r.left + window.scrollX + box[0] * sx).toFixed(1) + 'px';
    el.style.top = (r.top + window.scrollY + (list.height - box[1] - box[3]) * sy).toFixed(1) + 'px';
    el.style.width = Math.max(1, box[2] * sx).toFixed(1) + 'px';
    el.style.height = Math.max(1, box[3] * sy).toFixed(1) + 'px';
  }

  // A control keeps its element while its role and name stay (the n-th of that name), so the focus
  // and a press under way stay with it when other controls come and go around it.
  function key(c, seen) {
    var k = c.role + '\u0000' + c.name;
    seen[k] = (seen[k] || 0) + 1;
    return k + '\u0000' + seen[k];
  }

  function makeElement(c) {
    var el;
    if (c.role === 'text') {
      el = document.createElement('p');
      el.textContent = c.name;
    } else {
      el = document.createElement('button');
      el.type = 'button';
      el.setAttribute('aria-label', c.name);
      if (c.role === 'switch') el.setAttribute('role', 'switch');
      el.addEventListener('click', function () { perform(el); });
    }
    el.className = 'control';
    return el;
  }

  function perform(el) {
    if (!el.crapsAction || !state.ready) return;
    // The list changed since it was shown: shown anew, the same control (it keeps its element)
    // is pressed with its new action, if it is still there.
    if (!Module._web_perform_control(el.crapsAction)) {
      refresh();
      if (el.parentNode && el.crapsAction) Module._web_perform_control(el.crapsAction);
    }
    setTimeout(refresh, 0);
  }

  // Rebuilds the mirror for a new list, keeping the focus on the same control where it stays.
  function show(list) {
    build();
    var focused = document.activeElement;
    var focusedKey = null, focusedName = null;
    elements.forEach(function (e) {
      if (e.el === focused) { focusedKey = e.key; focusedName = e.name; }
    });
    var screenChanged = list.screen !== state.screen;
    var old = {};
    elements.forEach(function (e) { old[e.key] = e; });
    var next = [], seen = {};
    list.controls.forEach(function (c) {
      var k = key(c, seen);
      var e = old[k];
      if (e) delete old[k];
      else e = { key: k, name: c.name, el: makeElement(c) };
      e.el.crapsAction = c.action;
      if (c.role !== 'text') {
        e.el.disabled = false;
        e.el.setAttribute('aria-disabled', c.enabled ? 'false' : 'true');
        if (c.role === 'switch') e.el.setAttribute('aria-checked', c.checked ? 'true' : 'false');
      }
      place(e.el, c.box, list);
      next.push(e);
    });
    Object.keys(old).forEach(function (k) { old[k].el.remove(); });
    // In the list's order, which is the tab order.
    next.forEach(function (e) { root.appendChild(e.el); });
    elements = next;
    heading.textContent = list.screen;
    if (screenChanged) document.title = list.screen ? 'Craps Table - ' + list.screen : 'Craps Table';
    // The focus was on a control that went: the same name on the new screen, else its first control.
    var mirrorHadFocus = focusedKey !== null || (focused && focused.parentNode === null);
    if (mirrorHadFocus && !(focused && focused.parentNode)) {
      var same = next.filter(function (e) { return e.name === focusedName && e.el.tagName === 'BUTTON'; })[0];
      var first = next.filter(function (e) { return e.el.tagName === 'BUTTON'; })[0];
      var to = same || first;
      if (to) to.el.focus();
    }
    state.list = list;
    state.screen = list.screen;
  }

  function reposition() {
    if (!state.list) return;
    state.list.controls.forEach(function (c, i) { if (elements[i]) place(elements[i].el, c.box, state.list); });
  }

  function announce(lines) {
    if (!lines.length) return;
    build();
    var text = lines.join(' ');
    state.said.push(text);
    // Emptied first, so that the same words said twice are heard twice.
    live.textContent = '';
    setTimeout(function () { live.textContent = text; }, 30);
  }

  function refresh() {
    if (!state.ready) return;
    var json = UTF8ToString(Module._web_controls());
    if (json !== state.json) {
      state.json = json;
      show(JSON.parse(json));
    }
    var said = UTF8ToString(Module._web_announcements());
    if (said) announce(said.split('\n').filter(function (l) { return l.length; }));
  }
  window.crapsAccessRefresh = refresh;

  var onReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (onReady) onReady();
    state.ready = true;
    setInterval(refresh, kPollMs);
  };
  window.addEventListener('resize', function () { setTimeout(reposition, 0); });

  // Escape in the mirror does what it does on the canvas: pause, or resume on the panel.
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' || !root || !root.contains(document.activeElement) || !state.list) return;
    var names = state.screen === 'Paused' ? ['Resume'] : ['Pause'];
    var i = state.list.controls.findIndex(function (c) { return names.indexOf(c.name) >= 0; });
    if (i >= 0 && elements[i]) perform(elements[i].el);
  });

  // The page's own box (a message) speaks as a dialog.
  function labelMessage() {
    var box = document.getElementById('message');
    if (!box) return;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-labelledby', 'message-title');
    box.setAttribute('aria-describedby', 'message-text');
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', labelMessage);
  else labelMessage();
})();
