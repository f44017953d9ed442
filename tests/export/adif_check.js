// Reads an exported ADIF file with the adif-parser-ts package and checks every
// record against the QSO line of the contest log it came from. The log is read
// here on its own, by the columns its writer uses, not by the exporter's code.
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
  const got = JSON.stringify(records[i], Object.keys(records[i]).sort());
  if (want !== got) fail(`record ${i + 1}: expected ${want}\n  got ${got}`);
}
if (failures.length) {
  console.error(`${adiPath}:\n  ` + failures.slice(0, 10).join('\n  '));
  process.exit(1);
}
console.log(`${logPath}: ${records.length} ADIF records match the log`);
