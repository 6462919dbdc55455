// The web page against the native program: the same input given to the
// native program headless (a script) and to the page in headless Chromium
// (keys and mouse through the DevTools protocol) must give the same screens,
// the same saved file and the same print job picture.
//
//   node web/browser_test.js NATIVE_BINARY [WEB_DIR]
//
// WEB_DIR (default build/web) holds the built page; its quillora.data is made
// from build/web-data, which also fills the native run's folder.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..');
const native = path.resolve(process.argv[2] || '');
const webDir = path.resolve(process.argv[3] || path.join(root, 'build/web'));
const dataDir = path.join(root, 'build/web-data');
const CHROMIUM = process.env.QUILLORA_CHROMIUM || '/usr/bin/chromium';
const SETTLE_MS = 60000;

// ---- the input: one list for both runs --------------------------------------

const item = (n) => [...Array(n).fill('key Right'), 'key Enter'];
const LOAD_NEW = [...item(1), ...item(1), ...item(1), ...item(1)];  // File Load Image New
const ENTIRE_YES = [...item(1), ...item(1)];
const TO_MAIN = ['key Esc', 'key Esc'];

// `upload NAME` is the page's Open button (the native folder has the file
// from the start); `idle` lines matter to the native run only; `shot NAME`
// compares the screens there.
const STEPS = [
  'shot title',
  'key Enter',
  'shot menu',
  ...LOAD_NEW, 'key Down', 'key Enter', 'idle 10',
  'shot loaded',
  // Display > Zoom_In > Image > 16X, the panel opens away from the pointer.
  ...item(2), ...item(1), ...item(1), ...item(4), 'idle 10',
  'shot zoom',
  // The left button held: the panel follows the pointer.
  'move 100 150', 'press left', 'move 140 200', 'idle 5', 'shot zoomdrag', 'release left', 'idle 5',
  'key Esc', 'key Esc', 'key Esc', 'key Esc', 'idle 10',
  // A click on the menu line opens File; Esc goes back.
  'click 24 8', 'idle 5', 'shot clicked', 'key Esc', 'idle 5',
  // File > Print > Burkes_Dither.
  ...item(1), ...item(3), ...item(2), ...item(1), 'idle 3000',
  'shot printed',
  'key Esc', 'idle 10',
  // An image from outside through Open, loaded, made negative, saved.
  'upload UPLOAD.PCX',
  ...LOAD_NEW, 'key Down', 'key Down', 'key Down', 'key Down', 'key Enter', ...item(1), 'idle 10',
  'shot uploaded',
  ...item(3), ...item(1), ...item(1), ...ENTIRE_YES, 'idle 400', ...TO_MAIN, 'idle 10',
  ...item(1), ...item(2), ...item(1), ...ENTIRE_YES, 'type EDITED', 'key Enter', 'idle 10',
  'shot saved',
  // Options > Preview_Mode > On, then Edit > Filter > Sharpen on the whole image.
  ...item(5), ...item(2), ...item(1), 'idle 10',
  ...item(3), ...item(2), ...item(1), 'key Right', 'key Right', 'key Enter', ...ENTIRE_YES, 'idle 3000',
  'shot sharpen',
  // A picture dropped on the screen opens as a new image.
  'drop DROPPED.PNG', 'idle 20', ...item(1), 'idle 10',
  'shot dropped',
  // The tall sample, then the wheel over the screen: down, and down with
  // Shift, scroll as PgDn and Tab do (the native run types those keys).
  ...LOAD_NEW, 'key Down', 'key Down', 'key Down', 'key Down', 'key Enter', ...item(1), 'idle 10',
  'shot tall',
  'move 300 250', 'wheel down', 'idle 10', 'wheel shift down', 'idle 10',
  'shot wheel',
];

// What a notch of the wheel is in the native script: the key the window gives.
const WHEEL_KEYS = { 'down': 'key PgDn', 'up': 'key PgUp', 'shift down': 'key Tab', 'shift up': 'key ShiftTab' };

// ---- helpers ---------------------------------------------------------------------

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    s.on('error', reject);
  });
}

async function waitForServer(port) {
  for (let i = 0; i < 200; i++) {
    const up = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
      c.on('error', () => resolve(false));
    });
    if (up) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the web server did not start');
}

// PNG pictures for the browser's decoder: colour with clear and half-clear
// pixels, palette with interlacing, and 16-bit gray (made with Pillow).
const PICTURES = ['RGBA.PNG', 'PALETTE.PNG', 'GRAY16.PNG'];
const MAKE_PICTURES = `
import sys
from PIL import Image
w, h = 300, 200
rgba = Image.new('RGBA', (w, h))
rgba.putdata([((x * 7) % 256, (y * 5) % 256, (x * y) % 256, [0, 128, 255][(x // 20 + y // 20) % 3])
              for y in range(h) for x in range(w)])
rgba.save(sys.argv[1] + '/RGBA.PNG')
pal = rgba.convert('RGB').quantize(colors=40)
pal.save(sys.argv[1] + '/PALETTE.PNG', interlace=1)
g = Image.new('I;16', (w, h))
g.putdata([(x * 211 + y * 97) % 65536 for y in range(h) for x in range(w)])
g.save(sys.argv[1] + '/GRAY16.PNG')
`;

// File > Save > Image > Entire_Image, Yes: the name prompt follows.
const SAVE_ENTIRE = [...item(1), ...item(2), ...item(1), ...item(1), ...item(1)];
const savedName = (picture) => picture.replace(/[^A-Z0-9]/g, '').slice(0, 8);

function makePictures(work, data) {
  // A folder of its own: the saves would change the main run's file list.
  const folder = path.join(work, 'pictures');
  fs.mkdirSync(folder);
  for (const f of fs.readdirSync(data)) fs.copyFileSync(path.join(data, f), path.join(folder, f));
  // Debian's python3, which has Pillow (python3-pil).
  const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  const r = spawnSync(python, ['-c', MAKE_PICTURES, work], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('the test pictures could not be made: ' + r.stderr);
  for (const picture of PICTURES) {
    const save = [...SAVE_ENTIRE, `type ${savedName(picture)}`, 'key Enter', 'idle 10'].join('\n');
    fs.writeFileSync(path.join(folder, 'picture.txt'), `key Enter\nidle 10\nshot ${picture}.png\n${save}\n`);
    const n = spawnSync(native, ['--headless', '--script', 'picture.txt', path.join(work, picture)],
      { cwd: folder, encoding: 'utf8' });
    if (n.status !== 3) throw new Error(`the native run with ${picture} ended with ${n.status}: ${n.stderr}`);
  }
}

// An image 2100 pixels wide, as a PGM, and the native screens after the
// title with and without a width limit that takes it.
const WIDE_CASES = [
  { query: '', args: [], shot: 'refused',
    message: 'quillora: WIDE.PGM: 2100 pixels wide; open the page with ?max-width=2100 (or ?large) to open it' },
  { query: '&max-width=3000', args: ['--max-width', '3000'], shot: 'loaded', message: '' },
  // ?large: the store the page is given must be there when the image fills it.
  { query: '&large', args: ['--max-width', '65535'], shot: 'loaded', message: '' },
];

function makeWide(work, data) {
  const [w, h] = [2100, 40];
  const pixels = Buffer.alloc(w * h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) pixels[y * w + x] = Math.floor((x * 3 + y * 5) / 7) % 256;
  fs.writeFileSync(path.join(work, 'WIDE.PGM'), Buffer.concat([Buffer.from(`P5\n${w} ${h}\n255\n`), pixels]));
  const folder = path.join(work, 'wide');
  fs.mkdirSync(folder);
  for (const f of fs.readdirSync(data)) fs.copyFileSync(path.join(data, f), path.join(folder, f));
  for (const c of WIDE_CASES) {
    fs.writeFileSync(path.join(folder, 'wide.txt'), `key Enter\nidle 10\nshot ${c.shot}.png\n`);
    const n = spawnSync(native, ['--headless', '--script', 'wide.txt', ...c.args, path.join(work, 'WIDE.PGM')],
      { cwd: folder, encoding: 'utf8' });
    if (n.status !== 3) throw new Error(`the native run with WIDE.PGM ${c.args.join(' ')} ended with ${n.status}: ${n.stderr}`);
  }
}

function nativeRun(folder) {
  const script = [];
  for (const s of STEPS) {
    if (s.startsWith('upload ')) continue;  // the native folder has the file
    if (s.startsWith('wheel ')) { script.push(WHEEL_KEYS[s.slice(6)]); continue; }
    script.push(s.startsWith('shot ') ? s + '.png' : s);
  }
  fs.writeFileSync(path.join(folder, 'script.txt'), script.join('\n') + '\n');
  const r = spawnSync(native, ['--headless', '--script', 'script.txt'], { cwd: folder, encoding: 'utf8' });
  // The script ends by running out (code 3) once the last screen is taken.
  if (r.status !== 3) throw new Error('the native run ended with ' + r.status + ': ' + r.stderr);
  // The wheel's screen is worth comparing only if the scroll keys moved the view.
  if (fs.readFileSync(path.join(folder, 'wheel.png')).equals(fs.readFileSync(path.join(folder, 'tall.png'))))
    throw new Error('the scroll keys left the tall image where it was');
  const p = spawnSync(native, ['--print-preview', 'LPT1.PRN', 'preview.png'], { cwd: folder, encoding: 'utf8' });
  if (p.status !== 0) throw new Error('the native print preview failed: ' + p.stderr);
}

const KEYS = {
  esc: 'Escape', enter: 'Enter', up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft',
  right: 'ArrowRight', home: 'Home', end: 'End', pgup: 'PageUp', pgdn: 'PageDown', tab: 'Tab',
  space: ' ', backspace: 'Backspace',
};

// Until the page has had `sent` events and the program waits with nothing
// drawn and every one of them taken.
async function settle(page, sent) {
  await page.waitForFunction((n) => {
    const q = window.quilloraPage;
    return q.sent >= n && q.quiet && q.queue.length === 0 && q.takenAtWait === q.sent && !q.syncing;
  }, { timeout: SETTLE_MS, polling: 10 }, sent);
}

const sentSoFar = (page) => page.evaluate(() => window.quilloraPage.sent);

// The canvas against a native screenshot, both decoded by the browser.
async function compareScreen(page, pngPath) {
  const png = fs.readFileSync(pngPath).toString('base64');
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const ref = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ref.drawImage(bitmap, 0, 0);
    const want = ref.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let differ = 0, first = -1;
    for (let i = 0; i < got.length; i += 4)
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        if (first < 0) first = i / 4;
        differ++;
      }
    return { differ, first, width: bitmap.width, height: bitmap.height };
  }, png);
}

// The page's Open button, until the file is in the folder and saved.
async function openFile(page, file, nameInFolder) {
  await (await page.$('#open-input')).uploadFile(file);
  await page.waitForFunction((n) => Module.FS.readdir('/quillora').includes(n) && !window.quilloraPage.syncing &&
                                    !window.quilloraPage.dirty, { timeout: SETTLE_MS }, nameInFolder);
}

async function savePageScreen(page, file) {
  const el = await page.$('#screen');
  await el.screenshot({ path: file });
}

// ---- the run ---------------------------------------------------------------------

// The web build's own forms of the row kernels give the native forms' bytes
// (web/forms_check.cpp, built both ways by web/build.sh).
function formsCheck() {
  const run = (cmd, args, env) => {
    const r = spawnSync(cmd, args, { encoding: 'utf8', env: { ...process.env, ...env } });
    if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} ended with ${r.status}: ${r.stdout}${r.stderr}`);
    return r.stdout.trim();
  };
  // Emscripten 3.1.6 loads its .wasm with fetch() when there is one, which
  // Node's cannot do from a file.
  const got = run(process.execPath, ['--no-experimental-fetch', path.join(root, 'build/web-wasm/forms_check.js')]);
  // Each native form the processor has (a cap above them runs the widest).
  for (const forms of ['portable', 'avx2', 'avx512']) {
    const want = run(path.join(root, 'build/web-native/forms_check'), [], { QUILLORA_FORMS: forms });
    if (got !== want) fail(`the web forms of the row kernels differ from the native ones (QUILLORA_FORMS=${forms}): ${got} against ${want}`);
    else console.log(`ok: the web forms of the Sharpen/Blur rows and the PCX decoder give the native bytes (QUILLORA_FORMS=${forms})`);
  }
}

// Keys and typed text as the steps above give them, each waited for.
async function pressSteps(page, steps) {
  for (const step of steps) {
    const before = await sentSoFar(page);
    const [word, arg] = [step.slice(0, step.indexOf(' ')), step.slice(step.indexOf(' ') + 1)];
    if (word === 'type') for (const c of arg) await page.keyboard.press(c);
    else await page.keyboard.press(KEYS[arg.toLowerCase()]);
    await settle(page, before + (word === 'type' ? arg.length : 1));
  }
}

async function main() {
  if (!fs.existsSync(native)) throw new Error('no native program at ' + native);
  formsCheck();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillora-web-'));
  const nativeDir = path.join(work, 'native'), downloads = path.join(work, 'downloads');
  fs.mkdirSync(nativeDir);
  fs.mkdirSync(downloads);
  for (const f of fs.readdirSync(dataDir)) fs.copyFileSync(path.join(dataDir, f), path.join(nativeDir, f));
  const upload = path.join(work, 'UPLOAD.PCX');
  fs.copyFileSync(path.join(dataDir, 'WEDGE.PCX'), upload);
  fs.copyFileSync(upload, path.join(nativeDir, 'UPLOAD.PCX'));
  makePictures(work, dataDir);
  makeWide(work, dataDir);
  fs.copyFileSync(path.join(work, 'RGBA.PNG'), path.join(work, 'DROPPED.PNG'));
  fs.copyFileSync(path.join(work, 'DROPPED.PNG'), path.join(nativeDir, 'DROPPED.PNG'));
  nativeRun(nativeDir);

  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webDir],
    { stdio: 'ignore' });
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--force-device-scale-factor=1', '--user-data-dir=' + path.join(work, 'profile')],
  });
  try {
    await waitForServer(port);
    const page = await browser.newPage();
    page.on('pageerror', (e) => fail('page error: ' + e.message + ' ' + e.stack));
    // The reset's question: answered as the test says next.
    let answer = true;
    page.on('dialog', (d) => (answer ? d.accept() : d.dismiss()));
    await page.setViewport({ width: 1100, height: 700, deviceScaleFactor: 1 });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const url = `http://127.0.0.1:${port}/?scale=1`;
    await page.goto(url);
    await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });

    let shots = 0;
    for (const step of STEPS) {
      const [word, ...rest] = step.split(' ');
      const arg = rest.join(' ');
      if (word === 'idle') continue;
      if (word === 'shot') {
        await settle(page, 0);
        const r = await compareScreen(page, path.join(nativeDir, arg + '.png'));
        shots++;
        if (r.differ) {
          const file = path.join(work, arg + '-web.png');
          await savePageScreen(page, file);
          fail(`${arg}: ${r.differ} pixels differ from the native screen, the first at ` +
               `(${r.first % 640}, ${Math.floor(r.first / 640)}); the page's screen is in ${file}`);
        } else {
          console.log(`ok: ${arg}: the canvas equals the native screen`);
        }
        continue;
      }
      if (word === 'upload') {
        await openFile(page, upload, arg);
        continue;
      }
      const before = await sentSoFar(page);
      let events = 1;
      if (word === 'key') {
        const name = KEYS[arg.toLowerCase()] || arg;
        await page.keyboard.press(name);
      } else if (word === 'move') {
        const [x, y] = arg.split(' ').map(Number);
        await page.mouse.move(x + 0.5, y + 0.5);
      } else if (word === 'press' || word === 'release') {
        const button = arg === 'right' ? 'right' : 'left';
        await (word === 'press' ? page.mouse.down({ button }) : page.mouse.up({ button }));
      } else if (word === 'click') {
        const [x, y] = arg.split(' ').map(Number);
        await page.mouse.move(x + 0.5, y + 0.5);
        await settle(page, before + 1);
        await page.mouse.down();
        await settle(page, before + 2);
        await page.mouse.up();
        events = 3;
      } else if (word === 'drop') {
        const bytes = fs.readFileSync(path.join(work, arg)).toString('base64');
        await page.evaluate((b64, name) => {
          const dt = new DataTransfer();
          dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
          document.getElementById('screen').dispatchEvent(
            new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
        }, bytes, arg);
      } else if (word === 'wheel') {
        // One notch, as a mouse wheel gives it (100 pixels a notch).
        const shift = arg.startsWith('shift ');
        if (shift) await page.keyboard.down('Shift');
        await page.mouse.wheel({ deltaY: arg.endsWith('down') ? 100 : -100 });
        if (shift) await page.keyboard.up('Shift');
      } else if (word === 'type') {
        for (const c of arg) await page.keyboard.press(c);
        events = arg.length;
      } else {
        throw new Error('a step the test cannot take: ' + step);
      }
      await settle(page, before + events);
    }

    // The saved file downloads byte for byte as the native program wrote it.
    const link = await page.waitForSelector('#files a[download="EDITED.PCX"]');
    await link.click();
    const saved = path.join(downloads, 'EDITED.PCX');
    for (let i = 0; i < 200 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 50));
    const want = fs.readFileSync(path.join(nativeDir, 'EDITED.PCX'));
    if (!fs.existsSync(saved)) fail('EDITED.PCX was not downloaded');
    else if (!fs.readFileSync(saved).equals(want)) fail('the downloaded EDITED.PCX differs from the native save');
    else console.log('ok: the downloaded EDITED.PCX equals the native save');
    // The click on the link hands the keys back to the program.
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'screen',
      { timeout: 2000 }).catch(() => {});
    if (await page.evaluate(() => document.activeElement && document.activeElement.id) !== 'screen')
      fail('after a download the keys do not reach the program (the screen has lost the focus)');
    else console.log('ok: after a download the screen has the focus again');

    // A save that fails says why under the screen, as on standard error.
    await page.evaluate(() => Module.FS.mkdir('/quillora/BAD.PCX'));
    await pressSteps(page, [...SAVE_ENTIRE, 'type BAD', 'key Enter']);
    const shownError = await page.evaluate(() => document.getElementById('messages').textContent);
    // The folder goes again, in the browser's storage too, before the
    // reload below.
    const syncs = await page.evaluate(() => { Module.FS.rmdir('/quillora/BAD.PCX'); return window.quilloraPage.syncs; });
    await pressSteps(page, ['key Enter']);
    await page.waitForFunction((n) => window.quilloraPage.syncs > n && !window.quilloraPage.syncing, { timeout: SETTLE_MS }, syncs);
    if (!shownError.includes('quillora: BAD.PCX: is a folder'))
      fail(`a failed save shows ${JSON.stringify(shownError)} under the screen`);
    else console.log('ok: a failed save says why under the screen');

    // The print job's picture equals the native --print-preview picture.
    await page.waitForFunction(() => window.quilloraPage.jobs >= 1, { timeout: SETTLE_MS });
    const picture = await page.evaluate(async (b64) => {
      const pixels = async (blob) => {
        const bm = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const ctx = new OffscreenCanvas(bm.width, bm.height).getContext('2d');
        ctx.drawImage(bm, 0, 0);
        return { w: bm.width, h: bm.height, d: ctx.getImageData(0, 0, bm.width, bm.height).data };
      };
      const img = document.querySelector('#pages img');
      if (!img) return { error: 'no print preview is shown' };
      const got = await pixels(await (await fetch(img.src)).blob());
      const want = await pixels(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]));
      if (got.w !== want.w || got.h !== want.h) return { error: `${got.w} x ${got.h} against ${want.w} x ${want.h}` };
      let differ = 0;
      for (let i = 0; i < got.d.length; i++) if (got.d[i] !== want.d[i]) differ++;
      // Its resolution travels with it: shown at true size, kept in the file.
      const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
      let phys = null;
      for (let at = 8; at + 12 <= bytes.length;) {
        const v = new DataView(bytes.buffer, at);
        const length = v.getUint32(0);
        if (String.fromCharCode(...bytes.subarray(at + 4, at + 8)) === 'pHYs') phys = v.getUint32(8);
        at += 12 + length;
      }
      return { differ, w: got.w, h: got.h, inches: parseFloat(img.style.width), phys };
    }, fs.readFileSync(path.join(nativeDir, 'preview.png')).toString('base64'));
    if (picture.error) fail('print preview: ' + picture.error);
    else if (picture.differ) fail(`print preview: ${picture.differ} bytes differ`);
    else console.log(`ok: the print preview (${picture.w} x ${picture.h}) equals the native one`);
    const nativePng = fs.readFileSync(path.join(nativeDir, 'preview.png'));
    const physAt = nativePng.indexOf('pHYs');
    const dotsPerMetre = nativePng.readUInt32BE(physAt + 4);
    const inches = picture.w / (dotsPerMetre * 0.0254);
    if (picture.phys !== dotsPerMetre || Math.abs(picture.inches - inches) > 1e-3)
      fail(`print preview: ${picture.inches} in wide at ${picture.phys} dots a metre, not ${inches} in at ${dotsPerMetre}`);
    else console.log(`ok: the print preview is shown ${inches.toFixed(3)} in wide and keeps its resolution`);

    // The Print button hands the page to the browser's print dialog (stubbed
    // here to count the call); printed, the page shows the job's preview
    // alone, at its true size (96 CSS pixels an inch), and not the screen.
    await page.evaluate(() => { window.printCalls = 0; window.print = () => { window.printCalls++; }; });
    await page.click('#print');
    await page.emulateMediaType('print');
    const printed = await page.evaluate(() => {
      const shown = (el) => !!el && el.getClientRects().length > 0 && el.getBoundingClientRect().width > 0;
      const img = document.querySelector('#pages img');
      return { calls: window.printCalls, preview: shown(img), width: img ? img.getBoundingClientRect().width : 0,
               screen: shown(document.getElementById('screen')), button: shown(document.getElementById('print')) };
    });
    await page.emulateMediaType(null);
    if (printed.calls !== 1) fail(`the Print button called the print dialog ${printed.calls} times`);
    else if (!printed.preview || printed.screen || printed.button)
      fail(`printed, the page shows the preview ${printed.preview}, the screen ${printed.screen}, ` +
           `the button ${printed.button}`);
    else if (Math.abs(printed.width - inches * 96) > 0.5)
      fail(`printed, the preview is ${printed.width} CSS pixels wide, not ${inches * 96}`);
    else console.log(`ok: Print opens the print dialog once, with the preview alone on the page, ${inches.toFixed(3)} in wide`);

    // After a reload the saved file is still in the folder, unchanged.
    await page.reload();
    await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
    const kept = await page.evaluate(() => {
      try { return Array.from(Module.FS.readFile('/quillora/EDITED.PCX')); } catch (e) { return null; }
    });
    if (!kept) fail('EDITED.PCX is gone after a reload');
    else if (!Buffer.from(kept).equals(want)) fail('EDITED.PCX changed across a reload');
    else console.log('ok: EDITED.PCX is still there after a reload');

    // Pictures the browser decodes go through the same gray rule as libpng's:
    // opened by name, each screen equals the native program's.
    for (const picture of PICTURES) {
      await openFile(page, path.join(work, picture), picture);
      await page.goto(`${url}&open=${picture}`);
      await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
      await page.keyboard.press('Enter');
      await settle(page, 1);
      const r = await compareScreen(page, path.join(work, 'pictures', picture + '.png'));
      shots++;
      if (r.differ) fail(`${picture}: ${r.differ} pixels differ from the native screen`);
      else console.log(`ok: ${picture}: the canvas equals the native screen`);
      // Every gray value, not only the sixteen shown: saved, the same file.
      for (const step of [...SAVE_ENTIRE, `type ${savedName(picture)}`, 'key Enter']) {
        const before = await sentSoFar(page);
        const [word, arg] = [step.slice(0, step.indexOf(' ')), step.slice(step.indexOf(' ') + 1)];
        if (word === 'type') for (const c of arg) await page.keyboard.press(c);
        else await page.keyboard.press(KEYS[arg.toLowerCase()]);
        await settle(page, before + (word === 'type' ? arg.length : 1));
      }
      const name = savedName(picture) + '.PCX';
      const bytes = await page.evaluate((n) => Array.from(Module.FS.readFile('/quillora/' + n)), name);
      if (!Buffer.from(bytes).equals(fs.readFileSync(path.join(work, 'pictures', name))))
        fail(`${picture}: saved as ${name}, it differs from the native program's save`);
      else console.log(`ok: ${picture}: saved, the same file as the native program's`);
    }

    // The width limit from the page's address: an image 2100 pixels wide is
    // refused by default, with the way out under the screen, and opens with
    // ?max-width=3000; both screens are the native program's.
    await openFile(page, path.join(work, 'WIDE.PGM'), 'WIDE.PGM');
    for (const c of WIDE_CASES) {
      await page.goto(`${url}${c.query}&open=WIDE.PGM`);
      await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
      await page.keyboard.press('Enter');
      await settle(page, 1);
      const r = await compareScreen(page, path.join(work, 'wide', c.shot + '.png'));
      shots++;
      const shown = await page.evaluate(() => document.getElementById('messages').textContent);
      if (r.differ) fail(`WIDE.PGM with '${c.query}': ${r.differ} pixels differ from the native screen`);
      else if (shown !== c.message) fail(`WIDE.PGM with '${c.query}' shows ${JSON.stringify(shown)} under the screen`);
      else console.log(`ok: WIDE.PGM (2100 wide) with '${c.query}': ${c.shot}, as the native screen`);
    }

    // Names that do not fit the file list's 8.3 form get one that does.
    const folderNow = () => page.evaluate(() => Module.FS.readdir('/quillora').filter((n) => n[0] !== '.').sort());
    const longName = path.join(work, 'A long name.pcx');
    fs.copyFileSync(upload, longName);
    for (const expected of ['ALONGNAM.PCX', 'ALONGN_1.PCX'])
      await openFile(page, longName, expected).catch(() => {});
    const names = await folderNow();
    if (!names.includes('ALONGNAM.PCX') || !names.includes('ALONGN_1.PCX'))
      fail('a long name twice did not become ALONGNAM.PCX and ALONGN_1.PCX: ' + names.join(' '));
    else console.log('ok: long names become 8.3 names, a second one numbered');

    // Reset: refused, nothing changes; accepted, the folder holds the
    // default files and samples alone.
    answer = false;
    await page.click('#reset');
    if ((await folderNow()).join() !== names.join()) fail('a refused reset changed the folder');
    answer = true;
    await Promise.all([page.waitForNavigation(), page.click('#reset')]);
    await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
    const reset = (await folderNow()).join(' ');
    const defaults = fs.readdirSync(dataDir).sort().join(' ');
    if (reset !== defaults) fail(`after the reset the folder holds ${reset}, not ${defaults}`);
    else console.log('ok: the reset asks first and then restores the default files and samples');

    // A wide page keeps the panel beside the screen, at the largest scale
    // that leaves it room.
    for (const [width, height, scale] of [[1600, 1000, 2], [1100, 700, 1], [1400, 1000, 1], [2000, 1100, 2]]) {
      await page.setViewport({ width, height, deviceScaleFactor: 1 });
      await page.goto(`http://127.0.0.1:${port}/`);
      await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
      const frame = await page.evaluate(() => {
        const c = document.getElementById('screen').getBoundingClientRect();
        const p = document.getElementById('panel').getBoundingClientRect();
        return { scale: window.quilloraPage.scale, screenRight: c.right, screenTop: c.top, panelLeft: p.left,
                 panelTop: p.top, panelRight: p.right };
      });
      if (frame.scale !== scale || frame.panelLeft < frame.screenRight || frame.panelTop !== frame.screenTop ||
          frame.panelRight > width)
        fail(`at ${width} x ${height} the page chose scale ${frame.scale} (not ${scale}) with the panel at ` +
             `(${frame.panelLeft}, ${frame.panelTop}) beside a screen ending at ${frame.screenRight}`);
      else console.log(`ok: at ${width} x ${height} scale ${scale} with the panel beside the screen`);
    }
    console.log(`summary: ${shots} screens, the saved file and the print preview compared`);
  } finally {
    await browser.close();
    server.kill();
    if (!process.exitCode) fs.rmSync(work, { recursive: true, force: true });
    else console.error('files of the failed run: ' + work);
  }
}

main().catch((e) => { console.error('FAIL: ' + (e && e.stack || e)); process.exitCode = 1; });
