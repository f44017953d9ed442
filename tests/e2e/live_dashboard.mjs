// Drives the live dashboard of a running kolvarn in headless Chromium while
// QSOs are logged through the program's own keys (tmux send-keys): each QSO
// must reach the open page (fetched and drawn) within the page's refresh time, the program must
// echo each call at once although 200 idle connections and a slowloris client
// hold the server, and the page must show no console error. Ends with a
// screenshot of the page.
// Usage: node live_dashboard.mjs URL TMUX_SOCKET SCREENSHOT REFRESH_MS
import { execFileSync } from 'node:child_process';
import net from 'node:net';
import { chromium } from 'playwright-core';

const [url, socket, shot, refreshArg] = process.argv.slice(2);
const refreshMs = Number(refreshArg);
const port = Number(new URL(url).port);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tmux = (...args) => execFileSync('tmux', ['-L', socket, ...args], { encoding: 'utf8' });
const screen = () => tmux('capture-pane', '-p', '-t', 'e2e');
const fail = (why) => {
  console.error(`FAIL: ${why}`);
  process.exitCode = 1;
};

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const hostile = [];
let slowloris;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  // Every data.json the page itself fetched, with the time it came.
  const fetched = [];
  page.on('response', async (r) => {
    if (!r.url().includes('data.json')) return;
    try { fetched.push({ at: Date.now(), body: await r.text() }); } catch { /* page closing */ }
  });
  await page.goto(url);
  await page.waitForLoadState('load');

  // Clients that hold the server: idle connections and one that sends its
  // headers a little at a time.
  for (let i = 0; i < 200; i++) hostile.push(net.connect(port, '127.0.0.1').on('error', () => {}));
  const slow = net.connect(port, '127.0.0.1').on('error', () => {});
  hostile.push(slow);
  slow.write('GET / HTTP/1.1\r\nHost: localhost\r\n');
  let n = 0;
  slowloris = setInterval(() => { if (!slow.destroyed) slow.write(`X-${n++}: ${'s'.repeat(20)}\r\n`); }, 200);
  await sleep(300);

  const qsos = [['UA3AAA', 'MA'], ['OK1AA', '123'], ['DL2XYZ', '045']];
  const delays = [];
  for (const [index, [call, rcvd]] of qsos.entries()) {
    const typed = Date.now();
    tmux('send-keys', '-t', 'e2e', '-l', call);
    let echoed = -1;
    for (let t = 0; t < 100; t++) {
      if (screen().includes(call)) { echoed = Date.now() - typed; break; }
      await sleep(10);
    }
    if (echoed < 0 || echoed > 1000) fail(`${call} was not echoed within 1 s (${echoed} ms)`);
    tmux('send-keys', '-t', 'e2e', 'Space');
    tmux('send-keys', '-t', 'e2e', '-l', rcvd);
    tmux('send-keys', '-t', 'e2e', 'F12');
    const logged = Date.now();
    // Fetched by the page, and drawn: its heading counts the QSOs.
    let shown = -1;
    while (Date.now() - logged < refreshMs + 3000) {
      if (fetched.some((f) => f.at >= logged && f.body.includes(call)) &&
          (await page.innerText('body')).includes(`${index + 1} QSOs`)) {
        shown = Date.now() - logged;
        break;
      }
      await sleep(50);
    }
    if (shown < 0 || shown > refreshMs + 1000) {
      fail(`${call} reached the page after ${shown} ms (refresh ${refreshMs} ms)`);
    }
    delays.push(`${call} echoed ${echoed} ms, on the page ${shown} ms`);
  }
  await sleep(500);  // the last redraw
  console.log(delays.join('\n'));
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await page.screenshot({ path: shot, fullPage: true });
} finally {
  clearInterval(slowloris);
  for (const s of hostile) s.destroy();
  await browser.close();
}
