// A link opener that records what it was asked to open and to reveal.
#pragma once

#include "framework/link_opener.h"

#include <string>
#include <vector>

struct RecordingOpener : fw::LinkOpener {
  std::vector<std::string> opened, opened_paths, revealed;
  bool fail = false;

  fw::Status open(std::string_view address) override { return record(opened, address); }
  fw::Status open_path(const std::string& path) override { return record(opened_paths, path); }
  void reveal_item(const std::string& path, Done done) override { done(record(revealed, path)); }

 private:
  fw::Status record(std::vector<std::string>& into, std::string_view what) {
    into.emplace_back(what);
    if (fail) return fw::Error{"no handler"};
    return std::nullopt;
  }
};
