// The dashboard's overview page as HTML, rendered on the server so that it
// works with scripts off: the tabs, the summary, the report's own SVG
// chart inline, the table of periods, the last collection and the form
// that starts one. Every text from a file or the settings is escaped.
#ifndef TORVALIN_DASHBOARD_PAGE_RENDERER_H_
#define TORVALIN_DASHBOARD_PAGE_RENDERER_H_

#include <string>
#include <string_view>
#include <vector>

#include "dashboard/overview.h"
#include "text/language_forms.h"

namespace torvalin {

// The last collection as the page shows it.
struct CollectionView {
  bool running = false;
  bool ever_run = false;
  std::vector<std::string> lines;  // a day each, as collect prints them
  std::string outcome;             // "Collection finished", the failure, ...
};

// The part of the page the figures make for the tab |by|: the tabs, the
// summary, the chart, the table and the events, in |language| with its
// numbers, money and dates. |subtitle| goes under the chart's title (the
// CSV file's name). With |csrf_token|, the mark of a misread last reading
// has the forms that ignore, correct or keep it, and each event the page
// added the form that removes it.
std::string RenderFigures(const Overview& overview, PeriodKind by,
                          std::string_view subtitle, Language language,
                          std::string_view csrf_token = {});

// The same part when the files could not be read: the tabs and |failure|.
std::string RenderFailure(PeriodKind by, std::string_view failure,
                          Language language);

// The whole page around |figures| (from RenderFigures in the same
// language), with the last collection and the form carrying |csrf_token|.
std::string RenderPage(std::string_view figures,
                       const CollectionView& collection,
                       std::string_view csrf_token, Language language);

}  // namespace torvalin

#endif  // TORVALIN_DASHBOARD_PAGE_RENDERER_H_
