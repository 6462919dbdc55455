// The timings of bench/web.sh: the same steps in the web page (headless
// Chromium, a fresh profile each run) and in the native program.
//   node bench/web_bench.js NATIVE MAKE_NOISE WEB_DIR RUNS
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '../web/node_modules/puppeteer-core'));

const [native, makeNoise, webDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const runsText = process.argv[5];
const runs = Number(runsText || 5);
const dataDir = path.join(__dirname, '../build/web-data');
const TIMEOUT = 600000;

const item = (n) => [...Array(n).fill('key Right'), 'key Enter'];
// NOISE.PCX is the third name of the folder's list: CHART, HALFTONE, NOISE.
const LOAD = [...item(1), ...item(1), ...item(1), ...item(1), 'key Down', 'key Down', 'key Down', 'key Enter'];
const SHARPEN = [...item(3), ...item(2), ...item(1), 'key Right', 'key Right', 'key Enter', ...item(1), ...item(1)];
const EXIT = [...item(1), ...item(4), ...item(1)];

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function nativeMs(folder, lines) {
  fs.writeFileSync(path.join(folder, 'bench.txt'), lines.join('\n') + '\n');
  const start = process.hrtime.bigint();
  const r = spawnSync(native, ['--headless', '--script', 'bench.txt'], {
    cwd: folder, stdio: 'ignore', env: { ...process.env, QUILLORA_THREADS: '1' } });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (r.status !== 0) throw new Error('the native run ended with ' + r.status + ' ' + r.signal + ' ' + r.error);
  return ms;
}

// Three whole native runs: to the title and out, with the load, with the
// load and Sharpen. A step's time is the difference of two medians (the
// program's start and end are in all of them).
function nativeRun(folder) {
  return {
    start: nativeMs(folder, ['key Enter', ...EXIT]),
    load: nativeMs(folder, ['key Enter', ...LOAD, 'idle 20000', ...EXIT]),
    sharpen: nativeMs(folder, ['key Enter', ...LOAD, 'idle 20000', ...SHARPEN, 'idle 20000', 'key Esc', 'key Esc',
                               ...EXIT]),
  };
}

async function keys(page, list) {
  for (const step of list) {
    const before = await page.evaluate(() => window.quilloraPage.sent);
    await page.keyboard.press(step === 'key Right' ? 'ArrowRight' : step === 'key Down' ? 'ArrowDown' : 'Enter');
    await page.waitForFunction((n) => {
      const q = window.quilloraPage;
      return q.sent > n && q.quiet && q.queue.length === 0 && q.takenAtWait === q.sent;
    }, { timeout: TIMEOUT, polling: 20 }, before);
  }
  return page.evaluate(() => window.quilloraPage.workMs);
}

async function webRun(browser, url, noise) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1100, height: 700 });
    await page.goto(url);
    await page.waitForFunction(() => window.quilloraPage && window.quilloraPage.waits > 0, { timeout: TIMEOUT });
    const start = await page.evaluate(() => window.quilloraPage.firstWaitAt);
    await (await page.$('#open-input')).uploadFile(noise);
    await page.waitForFunction(() => Module.FS.readdir('/quillora').includes('NOISE.PCX') &&
                                     !window.quilloraPage.syncing && !window.quilloraPage.dirty, { timeout: TIMEOUT });
    await keys(page, ['key Enter']);
    const load = await keys(page, LOAD);
    const sharpen = await keys(page, SHARPEN);
    return { start, load, sharpen };
  } finally {
    await context.close();
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillora-web-bench-'));
  const folder = path.join(work, 'native');
  fs.mkdirSync(folder);
  for (const f of fs.readdirSync(dataDir)) fs.copyFileSync(path.join(dataDir, f), path.join(folder, f));
  const noise = path.join(work, 'NOISE.PCX');
  if (spawnSync(makeNoise, ['2048', '16000', noise, path.join(work, 'NOISE.pgm')]).status !== 0)
    throw new Error('make_noise failed');
  fs.copyFileSync(noise, path.join(folder, 'NOISE.PCX'));
  const port = 8000 + (process.pid % 1000);
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', webDir],
    { stdio: 'ignore' });
  await new Promise((r) => setTimeout(r, 500));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu'], protocolTimeout: TIMEOUT });
  const web = [], nat = [];
  try {
    for (let i = 0; i < runs; i++) {
      web.push(await webRun(browser, `http://127.0.0.1:${port}/?scale=1`, noise));
      nat.push(nativeRun(folder));
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
  const nativeMedian = (key) => median(nat.map((r) => r[key]));
  const nativeStep = { start: nativeMedian('start'), load: nativeMedian('load') - nativeMedian('start'),
                       sharpen: nativeMedian('sharpen') - nativeMedian('load') };
  const row = (label, key) => {
    const w = median(web.map((r) => r[key])), n = nativeStep[key];
    console.log(`| ${label} | ${w.toFixed(0)} ms | ${n.toFixed(0)} ms | ${(w / n).toFixed(1)} |`);
  };
  console.log(`Medians of ${runs} alternating runs; quillora.wasm ${fs.statSync(path.join(webDir, 'quillora.wasm')).size} bytes.\n`);
  console.log('| Step | Web page (Chromium) | Native, one thread | Web / native |');
  // The page's times run from the event the program took to its next wait; the start from
  // the page's navigation to the title screen's first wait.
  console.log('|---|---|---|---|');
  row('Start to the title screen', 'start');
  row('File > Load of 2048 x 16 000 noise', 'load');
  row('Sharpen of it', 'sharpen');
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
