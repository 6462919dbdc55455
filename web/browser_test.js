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
  'key Esc', 'key Esc', 'key Esc', 'key Esc', 'idle 10',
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
];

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
// pixels, and palette with interlacing (made with Pillow).
const PICTURES = ['RGBA.PNG', 'PALETTE.PNG'];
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
`;

function makePictures(work, folder) {
  // Debian's python3, which has Pillow (python3-pil).
  const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  const r = spawnSync(python, ['-c', MAKE_PICTURES, work], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('the test pictures could not be made: ' + r.stderr);
  for (const picture of PICTURES) {
    fs.writeFileSync(path.join(folder, 'picture.txt'), `key Enter\nidle 10\nshot ${picture}.png\n`);
    const n = spawnSync(native, ['--headless', '--script', 'picture.txt', path.join(work, picture)],
      { cwd: folder, encoding: 'utf8' });
    if (n.status !== 3) throw new Error(`the native run with ${picture} ended with ${n.status}: ${n.stderr}`);
  }
}

function nativeRun(folder) {
  const script = [];
  for (const s of STEPS) {
    if (s.startsWith('upload ')) continue;  // the native folder has the file
    script.push(s.startsWith('shot ') ? s + '.png' : s);
  }
  fs.writeFileSync(path.join(folder, 'script.txt'), script.join('\n') + '\n');
  const r = spawnSync(native, ['--headless', '--script', 'script.txt'], { cwd: folder, encoding: 'utf8' });
  // The script ends by running out (code 3) once the last screen is taken.
  if (r.status !== 3) throw new Error('the native run ended with ' + r.status + ': ' + r.stderr);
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

async function savePageScreen(page, file) {
  const el = await page.$('#screen');
  await el.screenshot({ path: file });
}

// ---- the run ---------------------------------------------------------------------

async function main() {
  if (!fs.existsSync(native)) throw new Error('no native program at ' + native);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillora-web-'));
  const nativeDir = path.join(work, 'native'), downloads = path.join(work, 'downloads');
  fs.mkdirSync(nativeDir);
  fs.mkdirSync(downloads);
  for (const f of fs.readdirSync(dataDir)) fs.copyFileSync(path.join(dataDir, f), path.join(nativeDir, f));
  const upload = path.join(work, 'UPLOAD.PCX');
  fs.copyFileSync(path.join(dataDir, 'WEDGE.PCX'), upload);
  fs.copyFileSync(upload, path.join(nativeDir, 'UPLOAD.PCX'));
  makePictures(work, nativeDir);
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
    page.on('dialog', (d) => d.accept());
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
        const input = await page.$('#open-input');
        await input.uploadFile(upload);
        await page.waitForFunction(() => !window.quilloraPage.syncing && !window.quilloraPage.dirty);
        continue;
      }
      const before = await sentSoFar(page);
      let events = 1;
      if (word === 'key') {
        const name = KEYS[arg.toLowerCase()] || arg;
        await page.keyboard.press(name);
      } else if (word === 'drop') {
        const bytes = fs.readFileSync(path.join(work, arg)).toString('base64');
        await page.evaluate((b64, name) => {
          const dt = new DataTransfer();
          dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
          document.getElementById('screen').dispatchEvent(
            new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
        }, bytes, arg);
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

    // The print job's picture equals the native --print-preview picture.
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
      return { differ, w: got.w, h: got.h, pages: document.querySelectorAll('#pages img').length };
    }, fs.readFileSync(path.join(nativeDir, 'preview.png')).toString('base64'));
    if (picture.error) fail('print preview: ' + picture.error);
    else if (picture.differ) fail(`print preview: ${picture.differ} bytes differ`);
    else console.log(`ok: the print preview (${picture.w} x ${picture.h}) equals the native one`);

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
      await (await page.$('#open-input')).uploadFile(path.join(work, picture));
      await page.waitForFunction(() => !window.quilloraPage.syncing && !window.quilloraPage.dirty);
      await page.goto(`${url}&open=${picture}`);
      await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: SETTLE_MS });
      await page.keyboard.press('Enter');
      await settle(page, 1);
      const r = await compareScreen(page, path.join(nativeDir, picture + '.png'));
      shots++;
      if (r.differ) fail(`${picture}: ${r.differ} pixels differ from the native screen`);
      else console.log(`ok: ${picture}: the canvas equals the native screen`);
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
