/*
 * Turns SVG text into plain values that tests can compare, and checks that the same text renders
 * to a picture of the right size. ParseChart has libxml2 build a tree, and Walk goes down it from
 * the root's children, copying bars, events and texts into one ParsedChart by element name and
 * class. ExpectRenders is separate: it runs the converter through RunProcess in a temporary folder
 * and reads the size from the PNG header. Problems are reported as failures of the running gtest
 * test, not through return values.
 */
#include "support/svg_chart.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "support/run_process.h"
#include "support/temp_folder.h"

namespace torvalin::testing {

namespace {

// Frees the whole tree with the document, so node pointers are good only while ParseChart holds
// it; the helpers below copy text out for that reason.
struct DocumentDeleter {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// A missing attribute and an empty one both give "". The string from xmlGetProp belongs to the
// caller, hence the xmlFree after copying.
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return "";
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// A missing attribute counts as 0. stod reads a leading number and ignores the rest, so "12.5px"
// gives 12.5, but it throws on text that starts with no number.
double Number(xmlNode* node, const char* name) {
  const std::string text = Attribute(node, name);
  return text.empty() ? 0 : std::stod(text);
}

std::string Content(xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The type check matters: libxml2 names its character data nodes "text" too, and without it they
// would pass for <text> elements.
bool Is(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Visits siblings in a loop and children by recursion, so results are appended in document order.
void Walk(xmlNode* node, ParsedChart& chart) {
  for (; node != nullptr; node = node->next) {
    if (Is(node, "g") && Attribute(node, "class") == "period") {
      ChartBar bar;
      bar.period = Attribute(node, "data-period");
      for (xmlNode* child = node->children; child; child = child->next) {
        // Whitespace between elements shows up as text nodes, which have no class to read.
        const std::string css_class =
            child->type == XML_ELEMENT_NODE ? Attribute(child, "class") : "";
        if (Is(child, "rect") && css_class == "measured") {
          bar.measured = Number(child, "height");
          bar.x = Number(child, "x");
          bar.width = Number(child, "width");
        } else if (Is(child, "rect") && css_class == "estimated") {
          bar.estimated = Number(child, "height");
          // The top comes from the estimated part alone; a bar without one keeps 0, as other
          // absent parts do.
          bar.top = Number(child, "y");
        } else if (Is(child, "path") && css_class == "anomaly") {
          bar.anomaly = true;
        } else if (Is(child, "rect") && css_class == "forecast") {
          bar.forecast = Number(child, "height");
        } else if (Is(child, "rect") && css_class == "previous") {
          bar.previous = Number(child, "height");
          bar.previous_x = Number(child, "x");
        }
      }
      chart.bars.push_back(bar);
      // The group's direct children are already read, so the walk does not go into it, and a text
      // inside it is not collected.
      continue;
    }
    if (Is(node, "g") && Attribute(node, "class") == "event") {
      ChartEvent event;
      event.date = Attribute(node, "data-date");
      event.event = Attribute(node, "data-event");
      for (xmlNode* child = node->children; child; child = child->next) {
        const std::string css_class =
            child->type == XML_ELEMENT_NODE ? Attribute(child, "class") : "";
        if (Is(child, "title")) event.title = Content(child);
        if (Is(child, "path") && css_class == "event-mark") {
          event.has_mark = true;
        }
        if (Is(child, "line") && css_class == "event-line") {
          event.line_x = Number(child, "x1");
          event.line_bottom = Number(child, "y2");
        }
      }
      chart.events.push_back(event);
      continue;
    }
    if (Is(node, "text")) {
      const std::string css_class = Attribute(node, "class");
      const ChartLabel label{Number(node, "x"), Number(node, "y"),
                             Content(node)};
      // Recorded whatever its class; the lines below then sort the known classes into their own
      // fields.
      chart.all_texts.push_back(label.text);
      if (css_class == "period-label") chart.period_labels.push_back(label);
      if (css_class == "tick-label") chart.tick_labels.push_back(label);
      if (css_class == "title") chart.title = label.text;
      if (css_class == "subtitle") chart.subtitle = label.text;
    }
    Walk(node->children, chart);
  }
}

}  // namespace

ParsedChart ParseChart(const std::string& svg) {
  ParsedChart chart;
  // The length is passed, so the text needs no terminator. "chart.svg" only names the document,
  // and the options forbid network access and silence the parser's own error reports.
  std::unique_ptr<xmlDoc, DocumentDeleter> document(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "chart.svg",
                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR));
  if (!document) {
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    ADD_FAILURE() << "the chart is not well-formed XML";
    return chart;
  }
  xmlNode* root = xmlDocGetRootElement(document.get());
  EXPECT_TRUE(Is(root, "svg"));
  chart.width = Number(root, "width");
  chart.height = Number(root, "height");
  Walk(root->children, chart);
  return chart;
}

void ExpectRenders(const std::string& svg, int width, int height) {
  TempFolder folder;
  const std::string input = folder.Write("chart.svg", svg);
  const std::string output = folder.Path("chart.png");
  const ProcessResult result =
      RunProcess(TORVALIN_RSVG_CONVERT, {"--format=png", "-o", output, input});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string png = ReadBytes(output);
  // The width takes bytes 16 to 19 and the height 20 to 23, so this check keeps the reads below
  // inside the string.
  ASSERT_GT(png.size(), 24u);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  // The IHDR chunk: width and height, big-endian, from byte 16.
  auto big_endian = [&png](size_t at) {
    // For a height of 400 the bytes are 0, 0, 1, 0x90, giving 256 + 144. The casts keep 0x90 from
    // becoming negative where char is signed.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) |
           static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(big_endian(16), width);
  EXPECT_EQ(big_endian(20), height);
}

}  // namespace torvalin::testing
