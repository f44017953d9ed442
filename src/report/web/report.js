// The contest report page: draws the report's data (one JSON object) with
// ECharts. The data is either inlined in the page or, on a live dashboard,
// fetched again from a URL every few seconds.
(function () {
  'use strict';
  var BAND_COLOURS = ['#6a3d9a', '#1f78b4', '#33a02c', '#e6ab02', '#e7298a', '#d95f02'];
  var MODE_COLOURS = ['#1f6fb2', '#d95f02'];
  var state = { data: null, text: '', charts: {}, view: 'score', renders: 0, errors: [] };
  window.kolvarnReport = state;

  function el(id) { return document.getElementById(id); }
  function esc(s) {
    return String(s).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }
  function ms(t) { return t ? Date.parse(t) : null; }
  function hhmm(t) { return t ? t.replace('T', ' ').replace('Z', '') : '-'; }
  function card(k, v) { return '<div class="card"><div class="v">' + esc(v) + '</div><div class="k">' + esc(k) + '</div></div>'; }
  function table(head, rows, totalRow) {
    var h = '<table><tr>' + head.map(function (x) { return '<th>' + esc(x) + '</th>'; }).join('') + '</tr>';
    rows.forEach(function (r, i) {
      h += '<tr' + (totalRow && i === rows.length - 1 ? ' class="total"' : '') + '>' +
        r.map(function (x) { return '<td>' + esc(x) + '</td>'; }).join('') + '</tr>';
    });
    return h + '</table>';
  }
  function listOrEmpty(id, head, rows, none) {
    el(id).innerHTML = rows.length ? table(head, rows) : '<div class="empty">' + esc(none) + '</div>';
  }

  function chart(id, option) {
    var box = el(id);
    var c = state.charts[id];
    if (!c) {
      c = echarts.init(box, null, { renderer: 'svg' });
      state.charts[id] = c;
    }
    option.animation = false;
    option.useUTC = true;
    option.textStyle = { fontFamily: 'system-ui, "DejaVu Sans", sans-serif' };
    c.setOption(option, true);
  }
  var timeAxis = { type: 'time', axisLabel: { hideOverlap: true } };
  function grid(extra) { return Object.assign({ left: 50, right: 20, top: 36, bottom: 30, containLabel: false }, extra || {}); }

  function hourLabels(d) { return d.hours.map(function (h) { return h.start.slice(5, 13).replace('T', ' ') + 'h'; }); }

  var views = {
    score: function (d) {
      var s = d.score;
      el('score-cards').innerHTML = card('claimed score', s.claimed.toLocaleString('en')) +
        card('QSOs', s.total.qsos) + card('points', s.total.points) + card('multipliers', s.mults) +
        card('DXCC / oblasts', s.total.dxcc + ' / ' + s.total.oblasts);
      var rows = s.bands.map(function (b) { return [b.band, b.cw, b.ssb, b.points, b.dxcc, b.oblasts]; });
      var t = s.total;
      rows.push(['Total', t.cw, t.ssb, t.points, t.dxcc, t.oblasts]);
      el('score-table').innerHTML = table(['Band', 'CW', 'SSB', 'Points', 'DXCC', 'Oblasts'], rows, true) +
        '<p class="note">Final score: ' + t.points + ' × (' + t.dxcc + ' + ' + t.oblasts + ') = ' + s.claimed + '</p>';
      var p = d.progress.filter(function (x) { return x[0]; });
      chart('chart-score', {
        tooltip: { trigger: 'axis' }, legend: { top: 0 }, grid: grid({ right: 60 }),
        xAxis: timeAxis,
        yAxis: [{ type: 'value', name: 'score' }, { type: 'value', name: 'QSOs', splitLine: { show: false } }],
        series: [
          { name: 'score', type: 'line', step: 'end', showSymbol: false, data: p.map(function (x) { return [x[0], x[5]]; }), areaStyle: { opacity: 0.12 } },
          { name: 'QSOs', type: 'line', step: 'end', showSymbol: false, yAxisIndex: 1, data: p.map(function (x) { return [x[0], x[1]]; }) }
        ]
      });
    },
    rate: function (d) {
      el('rate-cards').innerHTML = card('best 10 minutes', d.best10.qsos + ' QSOs') +
        card('best 60 minutes', d.best60.qsos + ' QSOs') +
        card('best 60 from', hhmm(d.best60.start)) + card('first QSO', hhmm(d.first)) + card('last QSO', hhmm(d.last));
      var labels = hourLabels(d);
      chart('chart-hours-band', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, legend: { top: 0 }, grid: grid(),
        color: BAND_COLOURS,
        xAxis: { type: 'category', data: labels }, yAxis: { type: 'value' },
        series: d.bands.map(function (b, i) {
          return { name: b + ' MHz', type: 'bar', stack: 'band', data: d.hours.map(function (h) { return h.bands[i]; }) };
        })
      });
      chart('chart-hours-mode', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, legend: { top: 0 }, grid: grid(),
        color: MODE_COLOURS,
        xAxis: { type: 'category', data: labels }, yAxis: { type: 'value' },
        series: d.modes.map(function (m, i) {
          return { name: m, type: 'bar', stack: 'mode', data: d.hours.map(function (h) { return h.modes[i]; }) };
        })
      });
      var best = d.best60.start ? [[{ xAxis: d.best60.start, name: 'best 60 min' }, { xAxis: ms(d.best60.start) + 3600000 }]] : [];
      chart('chart-rate', {
        tooltip: { trigger: 'axis' }, grid: grid(), xAxis: timeAxis, yAxis: { type: 'value', name: 'QSOs/h' },
        series: [{ name: 'QSOs in the hour before', type: 'line', smooth: true, showSymbol: false, data: d.rate,
          areaStyle: { opacity: 0.15 }, markArea: { itemStyle: { color: 'rgba(46,139,87,0.15)' }, data: best } }]
      });
    },
    mults: function (d) {
      var p = d.progress.filter(function (x) { return x[0]; });
      var firsts = function (kind, column) {
        return d.newMults.filter(function (m) { return m.kind === kind && m.t; }).map(function (m) {
          return { value: [m.t, d.progress[m.index][column]], label: m.label, band: m.band, call: m.call };
        });
      };
      chart('chart-mults', {
        legend: { top: 0 }, grid: grid(),
        tooltip: { trigger: 'item', formatter: function (x) {
          var v = x.data; return v.label ? esc(v.label + ' on ' + v.band + ' MHz, ' + v.call + ', ' + hhmm(v.value[0])) : esc(x.seriesName);
        } },
        xAxis: timeAxis, yAxis: { type: 'value', name: 'multipliers' },
        series: [
          { name: 'DXCC', type: 'line', step: 'end', showSymbol: false, data: p.map(function (x) { return [x[0], x[3]]; }), color: '#1f6fb2' },
          { name: 'oblasts', type: 'line', step: 'end', showSymbol: false, data: p.map(function (x) { return [x[0], x[4]]; }), color: '#d95f02' },
          { name: 'new DXCC', type: 'scatter', symbolSize: 6, data: firsts('dxcc', 3), color: '#1f6fb2' },
          { name: 'new oblast', type: 'scatter', symbolSize: 6, symbol: 'diamond', data: firsts('oblast', 4), color: '#d95f02' }
        ]
      });
      var cells = [];
      var max = 1;
      d.oblasts.forEach(function (o, y) {
        o.bands.forEach(function (n, x) { if (n > 0) { cells.push([x, y, n]); max = Math.max(max, n); } });
      });
      chart('chart-oblasts', {
        tooltip: { formatter: function (x) { return esc(d.oblasts[x.value[1]].code + ' on ' + d.bands[x.value[0]] + ' MHz: ' + x.value[2] + ' QSOs'); } },
        grid: grid({ left: 40, bottom: 60 }),
        xAxis: { type: 'category', data: d.bands.map(function (b) { return b + ' MHz'; }) },
        yAxis: { type: 'category', data: d.oblasts.map(function (o) { return o.code; }), axisLabel: { fontSize: 9, interval: 0 } },
        visualMap: { min: 1, max: max, orient: 'horizontal', left: 'center', bottom: 0, itemHeight: 120, calculable: false, inRange: { color: ['#c6dbef', '#08519c'] } },
        series: [{ name: 'oblasts', type: 'heatmap', data: cells }]
      });
    },
    bands: function (d) {
      var steps = [];
      d.bandRuns.forEach(function (r) { steps.push([r.start, r.band + ' MHz', r.qsos]); steps.push([r.end, r.band + ' MHz', r.qsos]); });
      var off = d.offTimes.map(function (o) { return [{ xAxis: o.start, name: o.minutes + ' min' }, { xAxis: o.end }]; });
      chart('chart-bands', {
        tooltip: { trigger: 'axis' }, grid: grid({ left: 70 }), xAxis: timeAxis,
        yAxis: { type: 'category', data: d.bands.map(function (b) { return b + ' MHz'; }) },
        series: [{ name: 'band', type: 'line', step: 'end', showSymbol: false, data: steps, lineStyle: { width: 3 },
          markArea: { itemStyle: { color: 'rgba(200,60,60,0.13)' }, label: { fontSize: 10, color: '#a33' }, data: off } }]
      });
      chart('chart-band-totals', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, legend: { top: 0 }, grid: grid(),
        color: MODE_COLOURS,
        xAxis: { type: 'category', data: d.bands.map(function (b) { return b + ' MHz'; }) }, yAxis: { type: 'value' },
        series: [
          { name: 'CW', type: 'bar', stack: 'm', data: d.score.bands.map(function (b) { return b.cw; }) },
          { name: 'SSB', type: 'bar', stack: 'm', data: d.score.bands.map(function (b) { return b.ssb; }) }
        ]
      });
      listOrEmpty('off-times', ['From', 'To', 'Minutes'], d.offTimes.map(function (o) { return [hhmm(o.start), hhmm(o.end), o.minutes]; }),
        'No gap of more than 30 minutes between QSOs.');
    },
    world: function (d) {
      chart('chart-continents', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, grid: grid({ left: 90, top: 10 }),
        xAxis: { type: 'value' },
        yAxis: { type: 'category', inverse: true, data: d.continents.map(function (c) { return 'continent ' + c.name; }) },
        series: [{ name: 'QSOs', type: 'bar', colorBy: 'data', barWidth: '60%',
          data: d.continents.map(function (c) { return c.qsos; }), label: { show: true, position: 'right' } }]
      });
      var top = d.entities.slice(0, 30).reverse();
      chart('chart-entities', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, grid: grid({ left: 60, top: 10 }),
        xAxis: { type: 'value' }, yAxis: { type: 'category', data: top.map(function (e) { return e.name; }), axisLabel: { interval: 0, fontSize: 10 } },
        series: [{ name: 'QSOs', type: 'bar', data: top.map(function (e) { return e.qsos; }), color: '#1f6fb2',
          label: { show: true, position: 'right', fontSize: 10 } }]
      });
    },
    checks: function (d) {
      var missing = d.serialGaps.reduce(function (n, g) { return n + g.to - g.from + 1; }, 0);
      el('check-cards').innerHTML = card('dupes', d.dupes) + card('serials missing', missing) +
        card('serials repeated', d.serialRepeats.length) + card('off-times', d.offTimes.length);
      listOrEmpty('dupes', ['Time', 'Band', 'Mode', 'Call'], d.dupeList.map(function (q) { return [hhmm(q.t), q.band, q.mode, q.call]; }), 'No dupes.');
      var rows = d.serialGaps.map(function (g) { return ['missing', g.from === g.to ? g.from : g.from + '–' + g.to, g.to - g.from + 1]; })
        .concat(d.serialRepeats.map(function (r) { return ['repeated', r.serial, r.times]; }));
      listOrEmpty('serials', ['What', 'Serial', 'Count'], rows, 'Every serial number sent once, none left out.');
      chart('chart-serials', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, grid: grid(),
        xAxis: { type: 'category', data: ['dupes', 'serials missing', 'serials repeated', 'off-times'] }, yAxis: { type: 'value', minInterval: 1 },
        series: [{ name: 'count', type: 'bar', data: [d.dupes, missing, d.serialRepeats.length, d.offTimes.length], color: '#b44', barWidth: '40%',
          label: { show: true, position: 'top' } }]
      });
    },
    stations: function (d) {
      var pcs = d.pcs.length ? d.pcs : [{ name: 'this PC', qsos: d.qsos, points: d.score.total.points, hours: d.hours.map(function (h) { return h.total; }),
        bands: d.score.bands.map(function (b) { return b.qsos; }), best60: d.best60 }];
      chart('chart-pcs', {
        tooltip: { trigger: 'axis', axisPointer: { type: 'shadow' } }, legend: { top: 0 }, grid: grid(),
        xAxis: { type: 'category', data: hourLabels(d) }, yAxis: { type: 'value' },
        series: pcs.map(function (g) { return { name: g.name, type: 'bar', stack: 'pc', data: g.hours }; })
      });
      var ops = d.operators.length ? d.operators : [{ name: 'operator not logged', qsos: d.qsos }];
      chart('chart-operators', {
        tooltip: { trigger: 'item' }, legend: { top: 0 },
        series: [{ name: 'operator', type: 'pie', radius: ['35%', '68%'], top: 24, label: { formatter: '{b}: {c}' },
          data: ops.map(function (g) { return { name: g.name, value: g.qsos }; }) }]
      });
      var rows = [];
      [['PC', pcs], ['operator', d.operators]].forEach(function (kind) {
        kind[1].forEach(function (g) { rows.push([kind[0] + ' ' + g.name, g.qsos, g.points, g.best60.qsos].concat(g.bands)); });
      });
      el('groups').innerHTML = table(['Who', 'QSOs', 'Points', 'Best 60 min'].concat(d.bands.map(function (b) { return b + ' MHz'; })), rows);
    }
  };

  function render() {
    var d = state.data;
    if (!d) return;
    var s = d.station;
    el('title').firstChild.nodeValue = (s.call || 'Contest') + ' — ' + (s.contest || 'contest report') + ' ';
    el('subtitle').textContent = [s.entry, s.name, d.qsos + ' QSOs', d.first ? hhmm(d.first) + ' to ' + hhmm(d.last) + ' UTC' : ''].filter(Boolean).join(' · ');
    document.title = (s.call || 'Contest') + ' report';
    views[state.view](d);
    state.renders++;
    document.body.setAttribute('data-rendered', state.view + ' ' + state.renders);
  }

  function show(view) {
    if (!views[view]) view = 'score';
    state.view = view;
    document.querySelectorAll('section').forEach(function (sec) { sec.classList.toggle('on', sec.getAttribute('data-view') === view); });
    document.querySelectorAll('nav button').forEach(function (b) { b.classList.toggle('on', b.getAttribute('data-view') === view); });
    render();
    Object.keys(state.charts).forEach(function (k) { state.charts[k].resize(); });
  }

  function buildNav() {
    var nav = el('views');
    document.querySelectorAll('section').forEach(function (sec) {
      var b = document.createElement('button');
      b.textContent = sec.getAttribute('data-title');
      b.setAttribute('data-view', sec.getAttribute('data-view'));
      b.addEventListener('click', function () { location.hash = sec.getAttribute('data-view'); });
      nav.appendChild(b);
    });
    window.addEventListener('hashchange', function () { show(location.hash.slice(1)); });
    window.addEventListener('resize', function () { Object.keys(state.charts).forEach(function (k) { state.charts[k].resize(); }); });
  }

  function take(text) {
    if (text === state.text) return false;
    state.data = JSON.parse(text);
    state.text = text;
    return true;
  }

  var source = el('report-data');
  buildNav();
  var live = source.getAttribute('data-live-url');
  if (!live) {
    take(source.textContent);
    show(location.hash.slice(1));
    return;
  }
  var badge = el('live');
  badge.style.display = 'inline-block';
  var every = Number(source.getAttribute('data-refresh-ms')) || 5000;
  state.fetches = 0;
  function poll() {
    fetch(live, { cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    }).then(function (text) {
      state.fetches++;
      var first = !state.data;
      if (take(text)) {
        if (first) show(location.hash.slice(1)); else render();
      }
      badge.className = '';
      badge.textContent = 'live · ' + new Date().toISOString().slice(11, 19) + ' UTC';
    }).catch(function (e) {
      badge.className = 'stale';
      badge.textContent = 'live · no answer (' + e.message + ')';
    }).then(function () { setTimeout(poll, every); });
  }
  poll();
})();
