// The report pages in headless Chromium: every chart of every view drawn, no
// console error, the page's data equal to the figures of the log (the known
// ones of the hand-made log; for the generated log the figures this script
// reads from the log's lines and its own score table, and the Cabrillo file's
// claimed score), and the live page following its data.json.
// Usage: node report_check.js CHROMIUM WORKDIR ARTEFACTS
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const [browserPath, work, artefacts] = process.argv.slice(2);
const VIEWS = ['score', 'rate', 'mults', 'bands', 'world', 'checks', 'stations'];
const BANDS = ['1.8', '3.5', '7', '14', '21', '28'];
let failures = 0;

function check(ok, what) {
  if (!ok) {
    failures++;
    console.log('FAIL: ' + what);
  }
}
function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  check(a === e, what + ': ' + a + ' is not ' + e);
}

function claimedOf(cbr) {
  const m = /^CLAIMED-SCORE: (\d+)/m.exec(fs.readFileSync(path.join(work, cbr), 'latin1'));
  return m ? Number(m[1]) : NaN;
}

// The log read line by line, independently of the program's reader.
function readLog(file) {
  const text = fs.readFileSync(path.join(work, file), 'latin1');
  const months = { JAN: 1, FEB: 2, MAR: 3, APR: 4, MAY: 5, JUN: 6, JUL: 7, AUG: 8, SEP: 9, OCT: 10, NOV: 11, DEC: 12 };
  const qsos = [];
  const table = {};
  let final = null;
  for (const line of text.split(/\r?\n/)) {
    let m = /^([A-Z]{3})\.(\d\d)\.(\d{4})\s+(1\.8|3\.5|7|14|21|28)\s+(CW|SB)\s+(\d\d):(\d\d)\s+(\S+)/.exec(line);
    if (m) {
      const t = Date.UTC(Number(m[3]), months[m[1]] - 1, Number(m[2]), Number(m[6]), Number(m[7])) / 60000;
      qsos.push({ t: t, band: m[4], mode: m[5], call: m[8] });
      continue;
    }
    m = /^(1\.8|3\.5|7|14|21|28)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$/.exec(line);
    if (m) table[m[1]] = m.slice(2).map(Number);
    m = /^FINAL SCORE:.*= (\d+)/.exec(line);
    if (m) final = Number(m[1]);
  }
  return { qsos: qsos, table: table, final: final };
}

function best(times, minutes) {
  const t = times.slice().sort(function (a, b) { return a - b; });
  let most = 0;
  let end = 0;
  for (let i = 0; i < t.length; i++) {
    while (end < t.length && t[end] < t[i] + minutes) end++;
    most = Math.max(most, end - i);
  }
  return most;
}

function checkHandMade(d) {
  const s = d.score;
  same(s.claimed, 288, 'hand-made: claimed score');
  same(s.claimed, claimedOf('DL1ABC.cbr'), 'hand-made: claimed score against Cabrillo');
  same([s.total.cw, s.total.ssb, s.total.points, s.total.dxcc, s.total.oblasts], [8, 1, 36, 6, 2], 'hand-made: totals');
  same(s.bands.map(function (b) { return [b.cw, b.ssb]; }), [[0, 0], [0, 0], [3, 0], [3, 1], [2, 0], [0, 0]], 'hand-made: QSOs per band');
  same(d.best60, { minutes: 60, qsos: 5, start: '2001-03-17T21:00Z' }, 'hand-made: best hour');
  same(d.best10.qsos, 3, 'hand-made: best 10 minutes');
  same(d.hours.map(function (h) { return h.total; }), [5, 1, 3], 'hand-made: QSOs per hour');
  same(d.dupes, 2, 'hand-made: dupes');
  same(d.offTimes, [{ start: '2001-03-17T22:10Z', end: '2001-03-17T23:00Z', minutes: 50 }], 'hand-made: off-times');
  same(d.serialGaps, [{ from: 6, to: 6 }], 'hand-made: serial gaps');
  same(d.serialRepeats, [{ serial: 7, times: 2 }], 'hand-made: serial repeats');
}

function checkGenerated(d) {
  const log = readLog('generated.log');
  same(d.qsos, 4500, 'generated: QSOs');
  same(d.score.claimed, claimedOf('generated.cbr'), 'generated: claimed score against Cabrillo');
  same(d.score.claimed, log.final, 'generated: claimed score against the log\'s score table');
  same(d.score.bands.map(function (b) { return [b.cw, b.ssb, b.points, b.dxcc, b.oblasts]; }),
    BANDS.map(function (b) { return log.table[b]; }), 'generated: score table');
  const perBand = BANDS.map(function (b) {
    return [log.qsos.filter(function (q) { return q.band === b && q.mode === 'CW'; }).length,
      log.qsos.filter(function (q) { return q.band === b && q.mode === 'SB'; }).length];
  });
  same(d.score.bands.map(function (b) { return [b.cw, b.ssb]; }), perBand, 'generated: QSOs per band and mode');
  const hours = {};
  for (const q of log.qsos) {
    const h = new Date(Math.floor(q.t / 60) * 3600000).toISOString().slice(0, 13);
    hours[h] = hours[h] || BANDS.map(function () { return 0; });
    hours[h][BANDS.indexOf(q.band)]++;
  }
  same(d.hours.filter(function (h) { return h.total > 0; }).map(function (h) { return [h.start.slice(0, 13), h.bands]; }),
    Object.keys(hours).sort().map(function (h) { return [h, hours[h]]; }), 'generated: QSOs per hour and band');
  const times = log.qsos.map(function (q) { return q.t; });
  same(d.best60.qsos, best(times, 60), 'generated: best 60 minutes');
  same(d.best10.qsos, best(times, 10), 'generated: best 10 minutes');
  const seen = new Set();
  let dupes = 0;
  for (const q of log.qsos) {
    const key = q.call.slice(0, 10) + ' ' + q.band + ' ' + q.mode;
    if (seen.has(key)) dupes++;
    seen.add(key);
  }
  same(d.dupes, dupes, 'generated: dupes');
}

function checkShared(d) {
  same(d.pcs.map(function (g) { return g.name; }), ['MULT', 'RUN1', 'RUN2'], 'shared: PCs');
  same(d.pcs.reduce(function (n, g) { return n + g.qsos; }, 0), 4500, 'shared: QSOs of the PCs');
  same(d.operators.length, 4, 'shared: operators');
}

// Every chart of the view shown: its series hold data and its SVG draws shapes.
async function checkView(page, name, view) {
  await page.evaluate(function (v) { location.hash = v; }, view);
  await page.waitForFunction(function (v) {
    return (document.body.getAttribute('data-rendered') || '').split(' ')[0] === v;
  }, view, { timeout: 10000 });
  const charts = await page.evaluate(function () {
    const out = [];
    document.querySelectorAll('section.on .chart').forEach(function (box) {
      const c = window.kolvarnReport.charts[box.id];
      const series = c ? c.getOption().series : [];
      const rect = box.getBoundingClientRect();
      out.push({
        id: box.id,
        points: series.reduce(function (n, s) { return n + (s.data ? s.data.length : 0); }, 0),
        shapes: box.querySelectorAll('svg path, svg rect, svg circle, svg polyline').length,
        ink: Array.prototype.reduce.call(box.querySelectorAll('svg path'), function (n, p) {
          return n + (p.getAttribute('d') || '').length;
        }, 0),
        width: rect.width,
        height: rect.height
      });
    });
    return out;
  });
  check(charts.length > 0, name + ' ' + view + ': no chart in the view');
  for (const c of charts) {
    check(c.points > 0, name + ' ' + view + ' ' + c.id + ': no data in its series');
    check(c.shapes >= 3 && c.ink > 100, name + ' ' + view + ' ' + c.id + ': SVG drew ' + c.shapes + ' shapes, ' + c.ink + ' path characters');
    check(c.width > 200 && c.height > 200, name + ' ' + view + ' ' + c.id + ': ' + c.width + 'x' + c.height);
  }
  await page.screenshot({ path: path.join(artefacts, name + '-' + view + '.png'), fullPage: true });
}

async function open(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  const errors = [];
  page.on('console', function (m) { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', function (e) { errors.push(String(e)); });
  // The report needs no network: any request off the page itself is a fault.
  page.on('request', function (r) {
    if (!r.url().startsWith(url.split('#')[0].replace(/[^/]*$/, ''))) errors.push('request to ' + r.url());
  });
  await page.goto(url);
  return { page: page, errors: errors };
}

async function checkFile(browser, name, file, checkData) {
  const { page, errors } = await open(browser, 'file://' + path.join(work, file));
  await page.waitForFunction(function () { return window.kolvarnReport && window.kolvarnReport.data; });
  const data = await page.evaluate(function () { return window.kolvarnReport.data; });
  checkData(data);
  for (const view of VIEWS) await checkView(page, name, view);
  const shown = await page.evaluate(function () { return document.getElementById('score-cards').textContent; });
  check(shown.indexOf(data.score.claimed.toLocaleString('en')) >= 0, name + ': claimed score not shown');
  same(errors, [], name + ': console errors');
  await page.close();
}

// The live page served with its data.json; the data changes and the page must
// show it within its refresh time (500 ms) and a margin for a loaded machine.
async function checkLive(browser) {
  let data = fs.readFileSync(path.join(work, 'DL1ABC.json'));
  const page_html = fs.readFileSync(path.join(work, 'live.html'));
  const server = http.createServer(function (req, res) {
    const body = req.url.startsWith('/data.json') ? data : page_html;
    res.writeHead(200, { 'Content-Type': req.url.startsWith('/data.json') ? 'application/json' : 'text/html' });
    res.end(body);
  });
  await new Promise(function (resolve) { server.listen(0, '127.0.0.1', resolve); });
  try {
    const url = 'http://127.0.0.1:' + server.address().port + '/';
    const { page, errors } = await open(browser, url + '#rate');
    await page.waitForFunction(function () { return window.kolvarnReport.data && window.kolvarnReport.data.qsos === 9; },
      null, { timeout: 10000 });
    data = fs.readFileSync(path.join(work, 'generated.json'));
    const changed = Date.now();
    await page.waitForFunction(function () { return window.kolvarnReport.data.qsos === 4500; }, null, { timeout: 5000 })
      .catch(function () { check(false, 'live: new data not shown within 5 s'); });
    const took = Date.now() - changed;
    console.log('live: new data drawn ' + took + ' ms after it changed (refresh 500 ms)');
    check(took < 3000, 'live: took ' + took + ' ms');
    const bars = await page.evaluate(function () {
      return window.kolvarnReport.charts['chart-hours-band'].getOption().series[3].data.length;
    });
    same(bars, JSON.parse(data).hours.length, 'live: hours drawn after the change');
    await checkView(page, 'live', 'rate');
    same(errors, [], 'live: console errors');
    await page.close();
  } finally {
    server.close();
  }
}

(async function () {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  const browser = await chromium.launch({ executablePath: browserPath, args: args });
  try {
    await checkFile(browser, 'hand-made', 'DL1ABC.html', checkHandMade);
    await checkFile(browser, 'generated', 'generated.html', checkGenerated);
    await checkFile(browser, 'shared', 'multi.html', checkShared);
    await checkLive(browser);
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? 'report pages: every check passed' : failures + ' checks failed');
  process.exit(failures === 0 ? 0 : 1);
})().catch(function (e) {
  console.log('FAIL: ' + (e && e.stack || e));
  process.exit(1);
});
