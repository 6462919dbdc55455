// The page around the program: the canvas and its scale, the keyboard and
// mouse turned into the events the backend takes (src/platform/web.cpp),
// the working folder in the browser's storage, files in and out, and the
// pictures of each print job.
'use strict';

const FOLDER = '/quillora';
const DEFAULTS = '/defaults';
const READY_MARK = FOLDER + '/.quillora-folder';
const WIDTH = 640, HEIGHT = 480;

// The backend's event kinds (web.cpp).
const EVENT_KEY_CODE = 1, EVENT_KEY_CHAR = 2, EVENT_MOVE = 3, EVENT_PRESS = 4, EVENT_RELEASE = 5,
    EVENT_WHEEL = 6, EVENT_DROP = 7;
const MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4;
const QUEUE_LIMIT = 256;

// BIOS codes of the keys that give no character.
const NAMED_KEYS = {
  Escape: 0x011B, Enter: 0x1C0D, Backspace: 0x0E08, ArrowUp: 0x4800, ArrowDown: 0x5000,
  ArrowLeft: 0x4B00, ArrowRight: 0x4D00, Home: 0x4700, End: 0x4F00, PageUp: 0x4900,
  PageDown: 0x5100, Insert: 0x5200, Delete: 0x5300,
  F1: 0x3B00, F2: 0x3C00, F3: 0x3D00, F4: 0x3E00, F5: 0x3F00, F6: 0x4000, F7: 0x4100,
  F8: 0x4200, F9: 0x4300, F10: 0x4400,
};

// The program's arrow: 'X' black outline, '.' white body.
const CURSOR = [
  'X', 'XX', 'X.X', 'X..X', 'X...X', 'X....X', 'X.....X', 'X......X', 'X.......X', 'X........X',
  'X.....XXXXX', 'X..X..X', 'X.X X..X', 'XX  X..X', 'X    X..X', '     X..X', '      XX',
];

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);

const page = {
  queue: [],        // events for the backend, oldest first
  droppedNames: [], // the files of the drop events queued, in the folder
  sent: 0,          // events queued so far
  taken: 0,         // events the backend has taken
  waits: 0,         // waits the program has entered
  takenAt: 0, lastWaitAt: 0, firstWaitAt: 0, workMs: 0,
  quiet: false,     // the last wait found nothing drawn and nothing to do
  takenAtWait: -1,  // `taken` when that wait began
  wake: null,       // ends the current wait
  dirty: false,     // the folder changed since the last save to storage
  syncing: null,    // the save to storage under way
  syncs: 0,         // saves to storage completed
  ended: false,
  jobs: 0,          // print jobs shown
  scale: 1,
  wheelX: 0, wheelY: 0,
  screenData: null,
  ctx: null,
};
window.quilloraPage = page;

// ---- the backend's calls ----------------------------------------------------

page.openScreen = function () {
  const canvas = $('screen');
  page.ctx = canvas.getContext('2d', { alpha: false });
  page.screenData = page.ctx.createImageData(WIDTH, HEIGHT);
  drawCursorShape();
  fitScale();
  canvas.focus();
  setStatus('');
};

page.closeScreen = function () {
  page.ended = true;
  $('cursor').style.display = 'none';
  setStatus('The program has ended. Reload the page to start it again.');
};

page.draw = function (bytes) {
  page.screenData.data.set(bytes);
  page.ctx.putImageData(page.screenData, 0, 0);
};

page.cursor = function (visible, x, y) {
  const c = $('cursor');
  c.style.display = visible ? 'block' : 'none';
  c.style.transform = `translate(${x * page.scale}px, ${y * page.scale}px)`;
};

page.takeDroppedName = function () { return page.droppedNames.shift(); };

page.takeEvent = function () {
  const e = page.queue.shift();
  if (e) {
    page.taken++;
    page.takenAt = performance.now();
  }
  return e;
};

page.waitForInput = function (milliseconds, quiet) {
  const now = performance.now();
  // For the benchmark: when the program first waited (at the title screen),
  // and how long it worked after the last event it took.
  if (!page.waits) page.firstWaitAt = now;
  if (page.takenAt > page.lastWaitAt) page.workMs = now - page.takenAt;
  page.lastWaitAt = now;
  page.waits++;
  page.quiet = !!quiet && page.queue.length === 0;
  page.takenAtWait = page.taken;
  // The program writes only while it works: after work, see what changed.
  if (!quiet) noteFolderChanges();
  if (page.dirty) saveFolder();
  if (page.queue.length) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(done, milliseconds);
    function done() {
      clearTimeout(timer);
      page.wake = null;
      resolve();
    }
    page.wake = done;
  });
};

// The browser's turn: a message to ourselves runs after the events waiting,
// without the minimum delay a timer has.
const channel = new MessageChannel();
const turnWaiters = [];
channel.port1.onmessage = () => { const r = turnWaiters.shift(); if (r) r(); };
page.yieldNow = function () {
  return new Promise((resolve) => { turnWaiters.push(resolve); channel.port2.postMessage(0); });
};

// A picture file decoded by the browser, colours as stored (no colour-space
// conversion, alpha not premultiplied): its width, height and RGBA bytes, or
// null when it cannot.
page.decodePicture = async function (bytes) {
  try {
    if (typeof ImageDecoder !== 'undefined') return await decodeExactly(bytes);
  } catch (e) { /* the bitmap below */ }
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    const picture = { width: bitmap.width, height: bitmap.height,
                      rgba: ctx.getImageData(0, 0, bitmap.width, bitmap.height).data };
    bitmap.close();
    return picture;
  } catch (e) {
    return null;
  }
};

// A bitmap or a canvas keeps its pixels premultiplied, which loses the
// colour of clear pixels; the image decoder hands over the bytes as decoded.
async function decodeExactly(bytes) {
  const decoder = new ImageDecoder({ data: bytes, type: 'image/png', premultiplyAlpha: 'none',
                                     colorSpaceConversion: 'none' });
  const { image } = await decoder.decode();
  try {
    const order = { RGBA: [0, 1, 2], RGBX: [0, 1, 2], BGRA: [2, 1, 0], BGRX: [2, 1, 0] }[image.format];
    if (!order) throw new Error('pixel format ' + image.format);
    const width = image.codedWidth, height = image.codedHeight;
    const raw = new Uint8Array(image.allocationSize());
    const [plane] = await image.copyTo(raw);
    const rgba = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; y++) {
      let from = plane.offset + y * plane.stride, to = y * width * 4;
      for (let x = 0; x < width; x++, from += 4, to += 4) {
        rgba[to] = raw[from + order[0]];
        rgba[to + 1] = raw[from + order[1]];
        rgba[to + 2] = raw[from + order[2]];
        rgba[to + 3] = raw[from + 3];
      }
    }
    return { width, height, rgba };
  } finally {
    image.close();
    decoder.close();
  }
}

page.showJob = function (folder, printerPath) {
  try { showJobPages(folder, printerPath); } catch (e) { setStatus('The print job could not be shown (' + e + ')'); }
};
function showJobPages(folder, printerPath) {
  const FS = Module.FS;
  const names = FS.readdir(folder).filter((n) => /^page(-\d+)?\.png$/.test(n))
    .sort((a, b) => pageNumber(a) - pageNumber(b));
  // Taken out of the program's memory now; the pictures are made after.
  const pages = names.map((name) => {
    const bytes = FS.readFile(folder + '/' + name);
    FS.unlink(folder + '/' + name);
    return bytes;
  });
  const raw = FS.readFile(folder + '/JOB.PRN');
  page.jobShown = showPages(pages, raw).catch((e) => setStatus('The print job could not be shown (' + e + ')'));
}

// Each page as a picture at its true size, with its PNG and the raw job to
// download. The program writes uncompressed PNG; where a page fits a canvas,
// the canvas writes it compressed.
async function showPages(pages, raw) {
  const box = $('pages');
  box.querySelectorAll('img').forEach((img) => URL.revokeObjectURL(img.src));
  box.textContent = '';
  const job = $('job');
  job.textContent = '';
  job.appendChild(downloadLink(new Blob([raw]), 'JOB.PRN', `the printer stream (${raw.length} bytes)`));
  if (!pages.length) job.appendChild(document.createTextNode(' — no page could be read back from it'));
  for (let i = 0; i < pages.length; i++) {
    const dpi = pngResolution(pages[i]);
    const blob = await compressedPng(pages[i]);
    const img = document.createElement('img');
    img.src = URL.createObjectURL(blob);
    img.className = 'page';
    await img.decode().catch(() => {});
    // True size: one picture pixel per printed dot at the printer's resolution.
    img.style.width = (img.naturalWidth / dpi.x) + 'in';
    img.style.height = (img.naturalHeight / dpi.y) + 'in';
    box.appendChild(img);
    const name = pages.length > 1 ? `page-${i + 1}.png` : 'page.png';
    job.appendChild(document.createTextNode(' · '));
    job.appendChild(downloadLink(blob, name, `page ${i + 1} (PNG)`));
  }
  $('pages-box').style.display = 'block';
  page.jobs++;
}

const CANVAS_SIDE = 16384, CANVAS_AREA = 1 << 28;

async function compressedPng(bytes) {
  const stored = new Blob([bytes], { type: 'image/png' });
  try {
    const bitmap = await createImageBitmap(stored);
    const fits = bitmap.width <= CANVAS_SIDE && bitmap.height <= CANVAS_SIDE &&
                 bitmap.width * bitmap.height <= CANVAS_AREA;
    if (!fits) return stored;
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const made = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    return new Blob([withResolutionOf(made, bytes)], { type: 'image/png' });
  } catch (e) {
    return stored;
  }
}

// The canvas writes no resolution: the stored picture's pHYs chunk goes in
// after the header, so that the page prints at its size.
function withResolutionOf(png, source) {
  const phys = chunk(source, 'pHYs');
  if (!phys || chunk(png, 'pHYs')) return png;
  const ihdrEnd = 8 + 12 + 13;
  const out = new Uint8Array(png.length + phys.length);
  out.set(png.subarray(0, ihdrEnd));
  out.set(phys, ihdrEnd);
  out.set(png.subarray(ihdrEnd), ihdrEnd + phys.length);
  return out;
}

// The whole chunk (length, type, data, CRC) of that type, or null.
function chunk(bytes, type) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = view.getUint32(at);
    if (String.fromCharCode(...bytes.subarray(at + 4, at + 8)) === type) return bytes.slice(at, at + 12 + length);
    at += 12 + length;
  }
  return null;
}

function pageNumber(name) {
  const m = /-(\d+)\./.exec(name);
  return m ? Number(m[1]) : 1;
}

// The pHYs chunk's dots per metre as dots per inch (72 when absent).
function pngResolution(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (type === 'pHYs' && length >= 9 && bytes[at + 16] === 1)
      return { x: view.getUint32(at + 8) * 0.0254, y: view.getUint32(at + 12) * 0.0254 };
    if (type === 'IDAT') break;
    at += 12 + length;
  }
  return { x: 72, y: 72 };
}

// ---- input -----------------------------------------------------------------

function push(kind, a, b, c) {
  const last = page.queue[page.queue.length - 1];
  if (kind === EVENT_MOVE && last && last[0] === EVENT_MOVE) {
    last[1] = a; last[2] = b;  // a newer position replaces one not yet taken
  } else {
    if (page.queue.length >= QUEUE_LIMIT) return false;
    page.queue.push([kind, a, b, c | 0]);
    page.sent++;
  }
  if (page.wake) page.wake();
  return true;
}

function isFormField(target) {
  return target && /^(INPUT|BUTTON|A|TEXTAREA|SELECT)$/.test(target.tagName);
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('screen-box').requestFullscreen().catch(() => {});
}

document.addEventListener('keydown', (e) => {
  if (page.ended || isFormField(e.target)) return;
  const mods = (e.shiftKey ? MOD_SHIFT : 0) | (e.ctrlKey ? MOD_CTRL : 0) | (e.altKey ? MOD_ALT : 0);
  if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
    e.preventDefault();
    if (!e.repeat) toggleFullScreen();
    return;
  }
  if (e.key === 'Tab') push(EVENT_KEY_CODE, e.shiftKey ? 0x0F00 : 0x0F09);
  else if (NAMED_KEYS[e.key]) push(EVENT_KEY_CODE, NAMED_KEYS[e.key]);
  else if (e.key.length === 1 && e.key.charCodeAt(0) < 128) push(EVENT_KEY_CHAR, e.key.charCodeAt(0), mods);
  else return;
  e.preventDefault();
});

function screenPoint(e) {
  const r = $('screen').getBoundingClientRect();
  const x = Math.floor((e.clientX - r.left) * WIDTH / r.width);
  const y = Math.floor((e.clientY - r.top) * HEIGHT / r.height);
  return [Math.min(WIDTH - 1, Math.max(0, x)), Math.min(HEIGHT - 1, Math.max(0, y))];
}

function buttonBit(e) { return e.button === 0 ? 1 : e.button === 2 ? 2 : 0; }

const screenCanvas = $('screen');
screenCanvas.addEventListener('pointermove', (e) => push(EVENT_MOVE, ...screenPoint(e)));
screenCanvas.addEventListener('pointerdown', (e) => {
  const bit = buttonBit(e);
  screenCanvas.focus();
  e.preventDefault();
  if (!bit) return;
  screenCanvas.setPointerCapture(e.pointerId);
  push(EVENT_PRESS, ...screenPoint(e), bit);
});
screenCanvas.addEventListener('pointerup', (e) => {
  const bit = buttonBit(e);
  if (bit) push(EVENT_RELEASE, ...screenPoint(e), bit);
});
screenCanvas.addEventListener('contextmenu', (e) => e.preventDefault());
// Each notch of the wheel is one scroll key, as in the window; fine-grained
// wheels add up to a notch first.
screenCanvas.addEventListener('wheel', (e) => {
  e.preventDefault();
  const unit = e.deltaMode === 0 ? 100 : e.deltaMode === 1 ? 3 : 1;
  page.wheelY += e.deltaY / unit;
  page.wheelX += e.deltaX / unit;
  while (Math.abs(page.wheelY) >= 1) {
    const down = page.wheelY > 0;
    push(EVENT_WHEEL, down ? -1 : 1, 0, e.shiftKey ? 1 : 0);
    page.wheelY += down ? -1 : 1;
  }
  while (Math.abs(page.wheelX) >= 1) {
    const right = page.wheelX > 0;
    push(EVENT_WHEEL, 0, right ? 1 : -1, 0);
    page.wheelX += right ? -1 : 1;
  }
}, { passive: false });

// ---- the screen's size -------------------------------------------------------

// The panel's narrowest width (its CSS min-width), kept beside the screen.
const PANEL_WIDTH = 264;

// The largest whole scale for the room beside the panel; when not even
// scale 1 leaves it room, the panel goes below the screen.
function fitScale() {
  const asked = parseInt(params.get('scale') || '', 10);
  const width = document.documentElement.clientWidth || window.innerWidth;
  const height = window.innerHeight;
  const fits = (room) => Math.floor(Math.min(room / WIDTH, height / HEIGHT));
  let scale;
  if (asked > 0) scale = asked;
  else if (document.fullscreenElement) scale = Math.floor(Math.min(screen.width / WIDTH, screen.height / HEIGHT));
  else scale = fits(width - PANEL_WIDTH) >= 1 ? fits(width - PANEL_WIDTH) : fits(width);
  page.scale = Math.max(1, scale || 1);
  $('layout').classList.toggle('stacked', WIDTH * page.scale + PANEL_WIDTH > width);
  const c = $('screen'), cur = $('cursor');
  c.style.width = WIDTH * page.scale + 'px';
  c.style.height = HEIGHT * page.scale + 'px';
  cur.style.width = 11 * page.scale + 'px';
  cur.style.height = 17 * page.scale + 'px';
}
window.addEventListener('resize', fitScale);
document.addEventListener('fullscreenchange', fitScale);

function drawCursorShape() {
  const ctx = $('cursor').getContext('2d');
  ctx.clearRect(0, 0, 11, 17);
  CURSOR.forEach((row, y) => [...row].forEach((ch, x) => {
    if (ch === ' ') return;
    ctx.fillStyle = ch === 'X' ? '#000' : '#fff';
    ctx.fillRect(x, y, 1, 1);
  }));
}

// ---- the working folder -------------------------------------------------------

function setStatus(text) { $('status').textContent = text; }

function folderFiles() {
  const FS = Module.FS;
  return FS.readdir(FOLDER).filter((n) => n[0] !== '.' && FS.isFile(FS.stat(FOLDER + '/' + n).mode)).sort();
}

// Writes the folder to the browser's storage; a change made meanwhile
// starts another save when this one ends.
function saveFolder() {
  if (page.syncing) return;
  page.dirty = false;
  page.syncing = new Promise((resolve) => {
    Module.FS.syncfs(false, (err) => {
      page.syncing = null;
      if (err) setStatus('The working folder could not be saved in the browser: ' + err);
      else page.syncs++;
      resolve();
      if (page.dirty) saveFolder();
      listFiles();
    });
  });
}

// Names, sizes and times of the folder's entries: the program's writes
// (a save is a temporary renamed over the file) all change it.
function folderFingerprint() {
  const FS = Module.FS;
  return FS.readdir(FOLDER).map((n) => {
    const st = FS.stat(FOLDER + '/' + n);
    return n + ':' + st.size + ':' + st.mtime.getTime();
  }).join('/');
}

function noteFolderChanges() {
  const now = folderFingerprint();
  if (now !== page.fingerprint) page.dirty = true;
  page.fingerprint = now;
}

function fillWithDefaults() {
  const FS = Module.FS;
  for (const name of FS.readdir(DEFAULTS)) {
    if (name === '.' || name === '..') continue;
    FS.writeFile(FOLDER + '/' + name, FS.readFile(DEFAULTS + '/' + name));
  }
  FS.writeFile(READY_MARK, '');
}

function downloadLink(blob, name, text) {
  const a = document.createElement('a');
  a.textContent = text || name;
  a.download = name;
  a.href = '#';
  a.addEventListener('click', () => {
    if (a.dataset.url) URL.revokeObjectURL(a.dataset.url);
    a.dataset.url = URL.createObjectURL(typeof blob === 'function' ? blob() : blob);
    a.href = a.dataset.url;
    // The download goes on by itself: the keys go back to the program.
    setTimeout(() => $('screen').focus(), 0);
  });
  return a;
}

function listFiles() {
  const FS = Module.FS;
  const list = $('files');
  list.textContent = '';
  for (const name of folderFiles()) {
    const li = document.createElement('li');
    const size = FS.stat(FOLDER + '/' + name).size;
    li.appendChild(downloadLink(() => new Blob([FS.readFile(FOLDER + '/' + name)]), name));
    const span = document.createElement('span');
    span.textContent = size + ' bytes';
    li.appendChild(span);
    list.appendChild(li);
  }
}

// A name the program lists (eight characters, a dot, three), made of
// letters, digits and _, not already taken by another file.
function folderName(original, taken) {
  const dot = original.lastIndexOf('.');
  const clean = (s) => s.toUpperCase().replace(/[^A-Z0-9_]/g, '');
  let base = clean(dot > 0 ? original.slice(0, dot) : original).slice(0, 8) || 'FILE';
  const ext = clean(dot > 0 ? original.slice(dot + 1) : '').slice(0, 3);
  const make = (b) => ext ? b + '.' + ext : b;
  const exact = ext ? original === make(base) || original.toUpperCase() === make(base) : false;
  if (exact && /^[A-Za-z0-9_]{1,8}\.[A-Za-z0-9_]{1,3}$/.test(original)) return original;
  let name = make(base);
  for (let n = 1; taken.has(name.toUpperCase()); n++) {
    const suffix = '_' + n;
    name = make(base.slice(0, 8 - suffix.length) + suffix);
  }
  return name;
}

async function copyIntoFolder(files) {
  const FS = Module.FS;
  const names = [];
  for (const file of files) {
    const taken = new Set(folderFiles().map((n) => n.toUpperCase()));
    let name = folderName(file.name, taken);
    // A file chosen again under its own name replaces the one there.
    if (/^[A-Za-z0-9_]{1,8}\.[A-Za-z0-9_]{1,3}$/.test(file.name)) name = file.name;
    FS.writeFile(FOLDER + '/' + name, new Uint8Array(await file.arrayBuffer()));
    names.push(name);
  }
  page.dirty = true;
  saveFolder();
  listFiles();
  if (names.length) setStatus('In the working folder: ' + names.join(', '));
  return names;
}

$('open').addEventListener('click', () => $('open-input').click());
$('open-input').addEventListener('change', async (e) => {
  await copyIntoFolder([...e.target.files]);
  e.target.value = '';
  $('screen').focus();
});

$('reset').addEventListener('click', async () => {
  if (!confirm('Replace the working folder with the default files and samples? ' +
               'Every file in it is deleted.')) return;
  const FS = Module.FS;
  for (const name of FS.readdir(FOLDER))
    if (name !== '.' && name !== '..' && FS.isFile(FS.stat(FOLDER + '/' + name).mode)) FS.unlink(FOLDER + '/' + name);
  fillWithDefaults();
  page.dirty = true;
  saveFolder();
  await page.syncing;
  location.reload();
});

$('print').addEventListener('click', () => window.print());

// Files dropped on the page are copied into the folder.
for (const ev of ['dragenter', 'dragover']) {
  document.addEventListener(ev, (e) => {
    e.preventDefault();
    $('screen-box').classList.add('dragging');
  });
}
document.addEventListener('dragleave', () => $('screen-box').classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  $('screen-box').classList.remove('dragging');
  if (e.dataTransfer && e.dataTransfer.files.length) copyIntoFolder([...e.dataTransfer.files]);
});
// A file dropped on the screen itself also opens as a new image, as one
// dropped on the program's window does.
$('screen').addEventListener('drop', async (e) => {
  e.preventDefault();
  e.stopPropagation();
  $('screen-box').classList.remove('dragging');
  if (!e.dataTransfer || !e.dataTransfer.files.length || page.ended) return;
  for (const name of await copyIntoFolder([...e.dataTransfer.files])) {
    page.droppedNames.push(name);
    if (!push(EVENT_DROP, 0, 0)) page.droppedNames.pop();
  }
});

// ---- start -------------------------------------------------------------------

function programArguments() {
  const args = [];
  for (const name of ['max-width', 'memory']) {
    if (params.has(name)) args.push('--' + name, params.get(name));
  }
  if (params.has('large')) args.push('--large');
  if (params.get('open')) args.push('--', params.get('open'));
  return args;
}

// The program's lines on standard error (why a file could not be loaded,
// saved or printed) show under the screen, the last few of them, as well
// as in the console.
// A refusal names the command line's way out; under the screen it names the
// page's address parameter instead, since the page has no command line.
const MESSAGE_LINES = 4;
function pageWords(text) {
  return text.replace(/start with --max-width (\d+) \(or --large\)/, 'open the page with ?max-width=$1 (or ?large)');
}
function showError(text) {
  console.warn(text);
  const box = $('messages');
  const lines = box.textContent ? box.textContent.split('\n') : [];
  lines.push(pageWords(text));
  box.textContent = lines.slice(-MESSAGE_LINES).join('\n');
}

var Module = {
  canvas: $('screen'),
  quilloraPage: page,
  // ?open=NAME: the image the program loads as new after the title screen;
  // ?max-width=N, ?memory=KB and ?large: the limits of the options of the
  // same names, each passed as one argument that the program checks.
  arguments: programArguments(),
  print: (text) => console.log(text),
  printErr: showError,
  preRun: [() => {
    const FS = Module.FS;
    FS.mkdir(FOLDER);
    FS.mount(Module.IDBFS, {}, FOLDER);
    Module.addRunDependency('quillora-folder');
    FS.syncfs(true, (err) => {
      if (err) setStatus('The browser keeps no files for this page: work is lost on reload (' + err + ')');
      Module.removeRunDependency('quillora-folder');
    });
  }],
  onRuntimeInitialized: () => {
    const FS = Module.FS;
    let fresh = true;
    try { FS.stat(READY_MARK); fresh = false; } catch (e) { /* a first visit */ }
    if (fresh) {
      fillWithDefaults();
      page.dirty = true;
    }
    FS.chdir(FOLDER);
    page.fingerprint = folderFingerprint();
    listFiles();
    if (page.dirty) saveFolder();
  },
  onExit: () => page.closeScreen(),
};
