// Reads an exported ADIF file with the adif-parser-ts package and checks every
// record against the QSO line of the contest log it came from, and its FREQ
// against the side file of frequencies beside the log (CALL.frq), when there
// is one. Both are read here on their own, by the columns and the line format
// their writers use, not by the exporter's code.
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

const [adiPath, logPath] = process.argv.slice(2);
const failures = [];
const fail = (msg) => { failures.push(msg); };

const logLines = fs.readFileSync(logPath, 'latin1').split('\r\n');
const head = {};
for (const line of logLines) {
  if (line.startsWith('<END-OF-HEAD>')) break;
  const m = /^([A-Za-z-]+)\s*:\s*(.*)$/.exec(line);
  if (m && !(m[1] in head)) head[m[1]] = m[2].trim();
}
const station = head['Station'].replace(/\s/g, '');
const months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
const bands = { '1.8': '160M', '3.5': '80M', '7': '40M', '14': '20M', '21': '15M', '28': '10M' };
const qsoPattern = /^[A-Z]{3}\.\d\d\.\d{4}  .{3}  (CW|SB)  \d\d:\d\d  /;

// The side file: "14025100 14 CW 21:00 UA1SW" (Hz, band, mode, time, call) per
// QSO logged with a known frequency, in log order. A QSO takes the first line
// with its key after the last line taken.
const frqPath = logPath.replace(/\.log$/i, '.frq');
const frqLines = fs.existsSync(frqPath) ? fs.readFileSync(frqPath, 'latin1').split('\r\n') : [];
const frqEntries = [];
for (const line of frqLines) {
  const m = /^(\d+) (\S+ (?:CW|SSB) \d+:\d+ \S+)$/.exec(line);
  if (m) frqEntries.push({ hz: m[1], key: m[2] });
}
let frqNext = 0;
const frequencyOf = (key) => {
  for (let i = frqNext; i < frqEntries.length; ++i) {
    if (frqEntries[i].key !== key) continue;
    frqNext = i + 1;
    return frqEntries[i].hz;
  }
  return null;
};
// FREQ is in MHz; compared in Hz so that its spelling (trailing zeros) is free.
const freqHz = (mhz) => {
  const m = /^(\d+)(?:\.(\d{1,6}))?$/.exec(mhz);
  return m ? String(Number(m[1]) * 1000000 + Number((m[2] || '').padEnd(6, '0'))) : `unreadable ${mhz}`;
};

const expected = [];
for (const line of logLines) {
  if (!qsoPattern.test(line)) continue;
  const col = (from, to) => line.substring(from - 1, to).trim();
  const rec = {
    call: col(30, 41),
    qso_date: line.substring(7, 11) +
        String(months.indexOf(line.substring(0, 3)) + 1).padStart(2, '0') + line.substring(4, 6),
    time_on: line.substring(22, 24) + line.substring(25, 27),
    band: bands[col(14, 16)],
    mode: col(19, 20) === 'SB' ? 'SSB' : 'CW',
    rst_sent: col(43, 46),
    rst_rcvd: col(53, 56),
    contest_id: 'KOLVARN-DX',
    station_callsign: station,
  };
  const sent = col(47, 50);
  const rcvd = line.substring(56, 60).replace(/\?$/, '').trim();
  for (const [value, num, str] of [[sent, 'stx', 'stx_string'], [rcvd, 'srx', 'srx_string']]) {
    if (value === '') continue;
    if (/^\d+$/.test(value)) rec[num] = String(parseInt(value, 10)); else rec[str] = value;
  }
  const hz = frequencyOf(`${col(14, 16)} ${rec.mode} ${col(23, 27).replace(/ /g, '')} ${rec.call}`);
  if (hz !== null) rec.freq = hz;
  if (head['Entry'] !== 'MOMB') rec.operator = station;
  if (head['Entry'] === 'SWL') rec.swl = 'Y';
  expected.push(rec);
}

const parsed = AdifParser.parseAdi(fs.readFileSync(adiPath, 'latin1'));
if (!parsed.header || parsed.header.adif_ver !== '3.1.4') fail('header without ADIF_VER 3.1.4');
if (!parsed.header || parsed.header.programid !== 'kolvarn') fail('header without PROGRAMID');
const records = parsed.records || [];
if (expected.length === 0) fail('the log holds no QSO lines');
if (records.length !== expected.length) {
  fail(`${records.length} records for ${expected.length} QSO lines`);
}
for (let i = 0; i < Math.min(records.length, expected.length); ++i) {
  const want = JSON.stringify(expected[i], Object.keys(expected[i]).sort());
  const record = { ...records[i] };
  if ('freq' in record) record.freq = freqHz(record.freq);
  const got = JSON.stringify(record, Object.keys(record).sort());
  if (want !== got) fail(`record ${i + 1}: expected ${want}\n  got ${got}`);
}
if (failures.length) {
  console.error(`${adiPath}:\n  ` + failures.slice(0, 10).join('\n  '));
  process.exit(1);
}
const withFreq = expected.filter((r) => 'freq' in r).length;
console.log(`${logPath}: ${records.length} ADIF records match the log` +
            (frqEntries.length ? `, ${withFreq} with the side file's frequency` : ''));
