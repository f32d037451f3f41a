// The hosted page, the web build's hosted/ folder: served over HTTP from
// this machine, installed with its worker and played offline, replaced by
// a new version, played from its cache past a network that never answers
// and a host that serves half the page; and opened from disk, asking for
// nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "static_server.h"

namespace {

// The hosted page (the web build's hosted/ folder), served over HTTP from
// this machine as any static host would serve it; the server is stopped
// with the fixture.
class HostedPage : public Browser {
 protected:
  void SetUp() override {
    Browser::SetUp();
    if (IsSkipped()) return;
    folder = BesideThePage("hosted");
    ASSERT_TRUE(std::filesystem::exists(folder + "/index.html")) << "no hosting folder beside the page";
  }
  void TearDown() override {
    browser.reset();
    server.Stop();
    if (!copy.empty()) std::filesystem::remove_all(copy);
  }

  // A copy of the hosting folder that a test may change, as a new version
  // published over the old one.
  std::string Copy() {
    copy = std::filesystem::temp_directory_path() / ("lukuruutu-hosted-" + std::to_string(getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
    return copy;
  }

  // Opens url and waits until its service worker controls it: the first
  // visit installs the worker, which takes over the page that registered it.
  BrowserSession::Worker Visit(const std::string& url) {
    Open(DesktopWidth, TallHeight, url);
    BrowserSession::Worker worker;
    Eventually([&] {
      worker = browser->ServiceWorker();
      return worker.controlled;
    });
    return worker;
  }

  // A file of the copy changed as a new publication: the server's
  // Last-Modified (to the second) must tell it is later than what the
  // browser has, which within the same second is answered "Not Modified".
  static void Republished(const std::string& file) {
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
  }

  std::string folder;
  std::string copy;
  StaticServer server;
};

// Served, the page can be installed (Chromium finds nothing missing: the
// manifest, its icons, a worker that serves it offline) and, once visited,
// plays with its server gone. (Chromium's offline emulation would cut the
// page off but not its worker.)
TEST_F(HostedPage, InstallsAndPlaysOffline) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "installability and offline are Chromium's to tell";
  const std::string url = server.Serve(folder);
  ASSERT_NE(url, "") << "not served";
  const BrowserSession::Worker worker = Visit(url);
  ASSERT_TRUE(worker.controlled) << "no service worker took the page";
  EXPECT_EQ(worker.caches.size(), 1u);
  EXPECT_EQ(browser->InstallabilityErrors(), std::vector<std::string>{});
  server.Stop();
  browser->Reload();
  PlayAMove(*browser);
}

// A new version published over the old (its worker's version changed)
// takes over at the next visit and leaves only its own cache; offline, it
// plays at both addresses of the page, whichever the visits used.
TEST_F(HostedPage, ANewVersionReplacesTheOldCache) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "the update is tried in Chromium";
  for (const std::string visited : {"", "index.html"}) {
    SCOPED_TRACE("visited at /" + visited);
    const std::string served = Copy();
    const std::string url = server.Serve(served);
    ASSERT_NE(url, "") << "not served";
    const BrowserSession::Worker old = Visit(url + visited);
    ASSERT_EQ(old.caches.size(), 1u);
    std::ifstream in(served + "/service-worker.js");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string version = "const Version = \"";
    const std::size_t at = script.find(version);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + version.size(), "next-");
    std::ofstream(served + "/service-worker.js") << script;
    Republished(served + "/service-worker.js");
    // The browser looks for a new worker a while after a visit (each new
    // visit puts that off); the new one installs beside the page and, once
    // active, deletes the old version's cache.
    browser->Reload();
    BrowserSession::Worker next;
    EXPECT_TRUE(Eventually([&] {
      next = browser->ServiceWorker();
      return next.caches.size() == 1 && next.caches[0] != old.caches[0];
    })) << "the new version's worker did not replace the old cache";
    ASSERT_EQ(next.caches.size(), 1u);
    EXPECT_EQ(next.caches[0], "lukuruutu-next-" + old.caches[0].substr(std::string("lukuruutu-").size()));
    PlayAMove(*browser);
    server.Stop();
    for (const std::string address : {"", "index.html"}) {
      SCOPED_TRACE("offline at /" + address);
      ASSERT_TRUE(browser->Go(url + address)) << "no page offline";
      PlayAMove(*browser);
    }
  }
}

// A visited page does not wait on a network that takes its requests and
// never answers: within a few seconds it plays from the cache.
TEST_F(HostedPage, DoesNotWaitOnANetworkThatNeverAnswers) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's MiniBrowser keeps no service worker here";
  const std::string url = server.Serve(folder);
  ASSERT_NE(url, "") << "not served";
  Visit(url);
  ASSERT_TRUE(server.Hold());
  const std::uint64_t asked = WallClock();
  ASSERT_TRUE(browser->Reload()) << "no page";
  EXPECT_LT(WallClock() - asked, 15000u) << "the page waited on the network";
  PlayAMove(*browser);
}

// A page served whole-but-wrong (a 200 with half the file, as a host in the
// middle of a deploy may serve it) does not replace the good copy: the page
// plays, then and offline.
TEST_F(HostedPage, AHalfServedPageDoesNotReplaceTheGoodCopy) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's MiniBrowser keeps no service worker here";
  const std::string served = Copy();
  const std::string url = server.Serve(served);
  ASSERT_NE(url, "") << "not served";
  Visit(url);
  const std::string page = served + "/index.html";
  std::filesystem::resize_file(page, std::filesystem::file_size(page) / 2);
  Republished(page);
  ASSERT_TRUE(browser->Reload()) << "no page from the half file";
  PlayAMove(*browser);
  server.Stop();
  ASSERT_TRUE(browser->Reload()) << "no page offline";
  PlayAMove(*browser);
}

// Firefox plays the served page and registers its worker too.
TEST_F(HostedPage, PlaysServedAndRegistersItsWorker) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's MiniBrowser keeps no service worker here";
  const std::string url = server.Serve(folder);
  ASSERT_NE(url, "") << "not served";
  const BrowserSession::Worker worker = Visit(url);
  EXPECT_NE(worker.active.find("/service-worker.js"), std::string::npos) << "no worker registered";
  PlayAMove(*browser);
}

// Opened from disk, the hosted page is still a page that asks for nothing:
// neither its manifest nor its worker.
TEST_F(HostedPage, FromDiskAsksForNothing) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's requests are not watched";
  Open(DesktopWidth, TallHeight, folder + "/index.html");
  PlayAMove(*browser);
  EXPECT_EQ(browser->Refused(), std::vector<std::string>{});
}

}   // namespace
