'use strict';
(function () {
  // A chart wider than its box (a phone) shows its newest periods first.
  function showNewest() {
    var chart = document.querySelector('#chart .chart-scroll');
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
  // A bar reached by the keyboard tells its figures as a tap does.
  document.addEventListener('focusin', function (event) {
    var bar = event.target.closest && event.target.closest('#chart g.period');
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
      outcome.textContent = outcome.getAttribute('data-running');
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
