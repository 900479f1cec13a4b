#include "dashboard/dashboard_assets.h"

namespace torvalin::dashboard {

namespace {

// Light by default, dark when the browser prefers it; one column on a
// phone, the summary's boxes side by side where there is room. Wide
// content (the chart, the table) scrolls inside its own box, never the
// page.
constexpr std::string_view kStyle = R"css(:root {
  color-scheme: light dark;
  --text: #1d232a; --muted: #5b6570; --back: #f6f7f9; --card: #ffffff;
  --line: #d8dde3; --accent: #1f6fb2; --accent-text: #ffffff;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e6e9ed; --muted: #a3acb6; --back: #15191e; --card: #1f252c;
    --line: #38414b; --accent: #5aa6e6; --accent-text: #0b1620;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body {
  margin: 0; background: var(--back); color: var(--text);
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
}
header { padding: 0.75rem 1rem; border-bottom: 1px solid var(--line); }
header h1 { margin: 0; font-size: 1.3rem; }
header p { margin: 0; color: var(--muted); font-size: 0.9rem; }
main { max-width: 60rem; margin: 0 auto; padding: 0.75rem; }
h2 { font-size: 1.1rem; margin: 0 0 0.5rem; }
section, figure, .table-wrap {
  background: var(--card); border: 1px solid var(--line);
  border-radius: 0.5rem; padding: 0.75rem; margin: 0 0 0.75rem;
  max-width: 100%;
}
#tabs { display: flex; flex-wrap: wrap; gap: 0.25rem; margin: 0 0 0.75rem; }
#tabs a {
  flex: 1 1 auto; text-align: center; padding: 0.5rem 0.75rem;
  border: 1px solid var(--line); border-radius: 0.4rem;
  color: var(--text); text-decoration: none; background: var(--card);
}
#tabs a[aria-current="page"] {
  background: var(--accent); color: var(--accent-text);
  border-color: var(--accent);
}
.spans { display: grid; gap: 0.5rem;
  grid-template-columns: repeat(auto-fit, minmax(14rem, 1fr)); }
.span { margin: 0; padding: 0.5rem; border: 1px solid var(--line);
  border-radius: 0.4rem; }
.span dt { font-weight: 600; }
.span dt small { display: block; font-weight: normal; color: var(--muted); }
.span dt.before { font-weight: normal; color: var(--muted);
  margin-top: 0.25rem; }
.span dd { margin: 0; }
.span dd span { white-space: nowrap; }
.span dd b { font-size: 1.15rem; }
figure { overflow-x: auto; }
figure svg { display: block; width: 100%; height: auto;
  border-radius: 0.3rem; }
/* Drawn for 800 px: on a phone it keeps a readable size and scrolls in its
   own box, never the page. */
@media (max-width: 600px) {
  figure svg { width: 640px; max-width: none; }
}
figure g.period { cursor: pointer; }
figure g.period.chosen rect.measured { opacity: 0.75; }
#chart-detail { color: var(--muted); padding-top: 0.4rem; }
#chart-detail:empty { display: none; }
.table-wrap { overflow-x: auto; padding: 0; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { padding: 0.35rem 0.6rem; text-align: right; white-space: nowrap;
  border-bottom: 1px solid var(--line); }
th[scope="row"], thead th:first-child { text-align: left; }
tfoot th, tfoot td { font-weight: 600; border-bottom: 0; }
#collect-log { margin: 0.5rem 0; padding: 0.5rem; min-height: 2rem;
  max-height: 16rem; overflow: auto; white-space: pre-wrap;
  overflow-wrap: anywhere; background: var(--back);
  border-radius: 0.3rem; font-size: 0.85rem; }
#collect-log:empty { display: none; }
button { font: inherit; padding: 0.55rem 1.1rem; border: 0;
  border-radius: 0.4rem; background: var(--accent); color: var(--accent-text);
  cursor: pointer; }
button[disabled] { opacity: 0.6; cursor: progress; }
.failure { color: #c0392b; overflow-wrap: anywhere; }
.banner { padding: 0.6rem 0.8rem; border-radius: 0.4rem; background: #c0392b;
  color: #ffffff; font-weight: bold; }
.misread { color: #c0392b; overflow-wrap: anywhere; }
)css";

// What a pointer adds to the page: the figures of a bar on hover or tap,
// tabs without a reload, "Collect now" with its lines as they come. The
// page works without it.
constexpr std::string_view kScript = R"js('use strict';
(function () {
  // A chart wider than its box (a phone) shows its newest periods first.
  function showNewest() {
    var chart = document.getElementById('chart');
    if (chart) chart.scrollLeft = chart.scrollWidth;
  }
  function swapFigures(html) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var fresh = doc.getElementById('figures');
    var old = document.getElementById('figures');
    if (fresh && old) old.replaceWith(document.adoptNode(fresh));
    showNewest();
  }
  showNewest();
  // Again once the fonts have settled the layout.
  window.addEventListener('load', showNewest);
  function load(url, push) {
    return fetch(url, {credentials: 'same-origin'}).then(function (answer) {
      if (!answer.ok) throw new Error(answer.status);
      return answer.text();
    }).then(function (html) {
      swapFigures(html);
      if (push) history.pushState({}, '', url);
    }).catch(function () { if (push) location.href = url; });
  }
  document.addEventListener('click', function (event) {
    var tab = event.target.closest('#tabs a');
    if (tab) {
      event.preventDefault();
      load(tab.getAttribute('href'), true);
      return;
    }
    var bar = event.target.closest('#chart g.period');
    if (bar) showBar(bar);
  });
  document.addEventListener('mouseover', function (event) {
    var bar = event.target.closest && event.target.closest('#chart g.period');
    if (bar) showBar(bar);
  });
  function showBar(bar) {
    var title = bar.querySelector('title');
    var detail = document.getElementById('chart-detail');
    if (!detail || !title) return;
    document.querySelectorAll('#chart g.period.chosen').forEach(function (g) {
      g.classList.remove('chosen');
    });
    bar.classList.add('chosen');
    detail.textContent = title.textContent;
  }
  window.addEventListener('popstate', function () {
    load(location.pathname + location.search, false);
  });

  var form = document.getElementById('collect');
  if (!form || !window.EventSource) return;
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var button = form.querySelector('button');
    var log = document.getElementById('collect-log');
    var outcome = document.getElementById('collect-outcome');
    button.disabled = true;
    fetch(form.action, {
      method: 'POST', credentials: 'same-origin', redirect: 'manual',
      body: new URLSearchParams(new FormData(form))
    }).then(function () {
      log.textContent = '';
      outcome.textContent = 'A collection is running.';
      var events = new EventSource('/collect/events');
      events.addEventListener('day', function (message) {
        log.textContent += message.data + '\n';
        log.scrollTop = log.scrollHeight;
      });
      events.addEventListener('done', function (message) {
        events.close();
        outcome.textContent = message.data;
        button.disabled = false;
        load(location.pathname + location.search, false);
      });
      events.onerror = function () {
        events.close();
        button.disabled = false;
      };
    }).catch(function () { button.disabled = false; });
  });
})();
)js";

// A flame-blue gas meter dial.
constexpr std::string_view kIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">)svg"
    R"svg(<circle cx="32" cy="32" r="29" fill="#1f6fb2"/>)svg"
    R"svg(<circle cx="32" cy="32" r="21" fill="#ffffff"/>)svg"
    R"svg(<path d="M32 14c6 8 10 13 10 19a10 10 0 0 1-20 0c0-6 4-11 10-19z")svg"
    R"svg( fill="#f39c12"/></svg>)svg"
    "\n";

constexpr Asset kAssets[] = {
    {"/app.css", "text/css; charset=utf-8", kStyle},
    {"/app.js", "text/javascript; charset=utf-8", kScript},
    {"/favicon.svg", "image/svg+xml", kIcon},
};

}  // namespace

std::span<const Asset> Assets() { return kAssets; }

}  // namespace torvalin::dashboard
