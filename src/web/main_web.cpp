// veinstrike in a browser page: once the page holds the game (one tab at a time, see index.html),
// the saves come back from IndexedDB, the newer of that copy and the one kept in localStorage
// wins, then the game is made and steps once per animation frame. Fingers reach the interface one
// pointer each, the drawing buffer follows the page's size and pixel density, and the page's
// script reaches the console through the functions exported here (window.veinstrike).
//
// Letters: the page's data holds the interface fonts cut to the start screen's letters; the game's
// whole faces and the fallback face come after the first frame's files (vs_game_faces,
// vs_fallback_font).
//
// Saves: every write goes to the in-memory files at once, is copied into localStorage there and
// then (synchronously: it survives a tab closed right after), and is followed by one copy into
// IndexedDB. A purchase is saved within kPurchaseSave.
//
// Query parameters: server=URL (the online server; without it the game plays offline) and
// seed=N (fixed randomness, for tests).
#include <emscripten.h>
#include <emscripten/html5.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/client.h"
#include "app/draw/frame.h"
#include "core/gamemanager.h"
#include "headless/session.h"
#include "platform/touch_pointers.h"

namespace {

// Where IndexedDB's copy of the saves is mounted, and what the page's build puts in its data.
constexpr const char* kStore = "/veinstrike";
constexpr const char* kDataDir = "/veinstrike/data";
constexpr const char* kAssets = "/assets";
constexpr const char* kFonts = "/fonts";
// Where the save system keeps its file under the data directory.
constexpr const char* kSaveFile = "/veinstrike/data/saves/NoSaveFile.json";
// A purchase is saved at most this long after it (a held upgrade button buys every frame).
constexpr double kPurchaseSave = 0.25;
// Past twice the CSS pixels a phone's screen shows no finer detail at arm's length, and every
// pixel more is fill a phone's GPU pays for each frame (three times the pixels at 3x).
constexpr double kMaxDensity = 2.0;
// Touch pointers take the ids after the mouse's 0, up to the interface's eight captures.
constexpr int kFirstTouchPointer = 1, kPointers = 8;

struct Page {
  std::unique_ptr<Session> session;
  std::unique_ptr<Client> client;
  std::string server;
  std::optional<uint64_t> seed;
  int width = 0, height = 0;  // drawing buffer
  double css_width = 1.0, css_height = 1.0;
  SerialCopy copies;  // to IndexedDB
  bool stopped = false;
  bool stopping = false;  // stopped: the page is told once the last copy is in
  bool quit = false;      // the player quit (else another tab took the game)
  bool restored = false;  // the localStorage copy was newer than IndexedDB's at the start
  // What the player had at the last frame: spending any of it is a purchase, saved soon.
  BigNumber gold, ruby;
  int dia = 0;
  bool purchase = false;
  double last_purchase_save = -1e9;
  TouchPointers fingers{kFirstTouchPointer, kPointers - 1};
  std::string answer;  // the text handed back to the page's script
  // Start-up marks, in ms since navigation: the saves back, the game made, the window ready.
  double start_ms = 0.0, open_ms = 0.0, ready_ms = 0.0;
  // Letters of the first frame that the start screen's faces lacked (drawn as stand-ins).
  int first_stand_ins = -1;
};

Page& ThePage() {
  static Page page;
  return page;
}

// A query parameter of the page's address; nothing when absent.
// clang-format off
EM_JS(char*, QueryParam, (const char* name), {
  var v = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (v == null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
// clang-format on

std::optional<std::string> Query(const char* name) {
  char* v = QueryParam(name);
  if (!v) return std::nullopt;
  std::string s = v;
  std::free(v);
  return s;
}

// IndexedDB's files into memory, then the save kept in localStorage put in place of IndexedDB's
// when it is newer (its copy into IndexedDB had not finished); vs_store_loaded when done, even
// when the store is unavailable, as in some private windows: the game then plays with what
// localStorage has, or with saves for this visit only.
// clang-format off
EM_JS(void, LoadStore, (const char* dir, const char* save), {
  var d = UTF8ToString(dir), file = UTF8ToString(save);
  FS.mkdir(d);
  FS.mount(IDBFS, {}, d);
  FS.syncfs(true, function(err) {
    if (err) console.error('veinstrike: the saved games could not be read: ' + err);
    var restored = 0;
    try {
      var kept = JSON.parse(localStorage.getItem('veinstrike-save') || 'null');
      var stored = FS.analyzePath(file).exists ? FS.stat(file).mtime.getTime() : -1;
      if (kept && typeof kept.text == 'string' && kept.mtime > stored) {
        FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
        FS.writeFile(file, kept.text);
        FS.utime(file, kept.mtime, kept.mtime);
        restored = 1;
      }
    } catch (e) {
      console.error('veinstrike: the copy in localStorage could not be read: ' + e);
    }
    _vs_store_loaded(restored);
  });
});

// The save file as it is now, with its time, into localStorage: synchronous, so it is there
// even when the tab closes before any copy into IndexedDB can finish.
EM_JS(void, KeepInLocalStorage, (const char* save), {
  var file = UTF8ToString(save);
  try {
    var text = FS.readFile(file, {encoding: 'utf8'});
    var mtime = FS.stat(file).mtime.getTime();
    localStorage.setItem('veinstrike-save', JSON.stringify({mtime: mtime, text: text}));
  } catch (e) {
    console.error('veinstrike: the save could not be kept in localStorage: ' + e);
  }
});

EM_JS(void, CopyToStore, (), {
  FS.syncfs(false, function(err) {
    if (err) console.error('veinstrike: the game could not be kept in the browser: ' + err);
    _vs_store_copied(err ? 0 : 1);
  });
});
// clang-format on

// syncfs calls must never overlap (the second would copy a half-written state): one at a time,
// the requests made meanwhile served by one more copy afterwards.
void RequestCopy() {
  if (ThePage().copies.Request()) CopyToStore();
}

// A tab that let another take the game writes nothing more: the storage is the other's now.
void SaveAndCopy() {
  Page& p = ThePage();
  if (!p.session || p.stopped) return;
  std::string error;
  if (!p.session->game().Save(&error))
    std::fprintf(stderr, "veinstrike: could not save the game: %s\n", error.c_str());
}

// Every write of the save, the autosave's included, lands here (the save system's on_result).
void Saved(bool ok) {
  if (!ok) return;
  KeepInLocalStorage(kSaveFile);
  RequestCopy();
}

// Gold, ruby or dia that went down since the last frame were spent: a purchase.
void SaveAfterPurchase() {
  Page& p = ThePage();
  const Gamemanager& g = *p.session->game().registry.gamemanager;
  if (g.Gold < p.gold || g.Ruby < p.ruby || g.Dia < p.dia) p.purchase = true;
  if (g.Gold != p.gold) p.gold = g.Gold;
  if (g.Ruby != p.ruby) p.ruby = g.Ruby;
  p.dia = g.Dia;
  double now = emscripten_get_now() / 1000.0;
  if (!p.purchase || now - p.last_purchase_save < kPurchaseSave) return;
  p.purchase = false;
  p.last_purchase_save = now;
  SaveAndCopy();
}

// Browsers start audio suspended until the page is touched, clicked or typed on.
void ResumeAudio() {
  // clang-format off
  EM_ASM({
    if (typeof AL == 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state == 'suspended') c.audioCtx.resume();
    }
  });
  // clang-format on
}

// Both return false: the game's own handlers still see the event.
EM_BOOL OnMouseGesture(int, const EmscriptenMouseEvent*, void*) {
  ResumeAudio();
  return EM_FALSE;
}
EM_BOOL OnKeyGesture(int, const EmscriptenKeyboardEvent*, void*) {
  ResumeAudio();
  return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  ResumeAudio();
  Page& p = ThePage();
  if (!p.client) return EM_TRUE;
  Vec2 canvas = p.client->canvasSize();
  UiInput& ui = p.client->ui();
  for (int i = 0; i < e->numTouches; i++) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vec2 at(float(double(t.targetX) / p.css_width) * canvas.x,
            (1.f - float(double(t.targetY) / p.css_height)) * canvas.y);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      int id = p.fingers.Press(t.identifier);
      if (id >= 0) ui.PointerDown(id, at);  // past the eighth finger they are ignored
    } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      if (int id = p.fingers.Find(t.identifier); id >= 0) ui.PointerMove(id, at);
    } else if (int id = p.fingers.Release(t.identifier); id >= 0) {
      // A cancelled touch (the system took it) lets go away from every button: no click.
      ui.PointerUp(id, type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? Vec2(-1e6f) : at);
    }
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made from the touch
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) SaveAndCopy();
  return EM_FALSE;
}

// The canvas's size on the page (CSS decides it) times the pixel density (at most kMaxDensity),
// checked every frame so resizes and rotations follow at once. GLFW's window record is kept in step
// by hand: its own resize turns a window of the screen's size into a fullscreen request.
void FollowPageSize() {
  Page& p = ThePage();
  double w = 0.0, h = 0.0;
  emscripten_get_element_css_size("#game", &w, &h);
  double density = std::min(emscripten_get_device_pixel_ratio(), kMaxDensity);
  p.css_width = std::max(w, 1.0);
  p.css_height = std::max(h, 1.0);
  int pw = std::max(1, int(std::lround(p.css_width * density)));
  int ph = std::max(1, int(std::lround(p.css_height * density)));
  if (pw == p.width && ph == p.height) return;
  p.width = pw;
  p.height = ph;
  // clang-format off
  EM_ASM(
      {
        Browser.setCanvasSize($0, $1);
        if (GLFW.active) {
          GLFW.active.width = $0;
          GLFW.active.height = $1;
        }
      },
      pw, ph);
  // clang-format on
}

void SuspendAudio() {
  // clang-format off
  EM_ASM({
    if (typeof AL == 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx) c.audioCtx.suspend();
    }
  });
  // clang-format on
}

void TellStopped() {
  EM_ASM({ Module.veinstrikeStopped($0 ? 'quit' : 'moved'); }, ThePage().quit);
}

// Ends the game in this tab. save: write it first and tell the page once the copy into
// IndexedDB is in (the player quit, or another tab takes the game over); otherwise nothing more
// is written (another tab has taken it).
void Stop(bool save, bool quit) {
  Page& p = ThePage();
  if (p.stopped) return;
  if (save) SaveAndCopy();
  p.stopped = true;
  p.quit = quit;
  emscripten_cancel_main_loop();
  SuspendAudio();
  p.stopping = p.copies.running();
  if (!p.stopping) TellStopped();
}

void Frame(void*) {
  Page& p = ThePage();
  FollowPageSize();
  double before = emscripten_get_now();
  bool going = p.client->Step();
  long n = p.client->frames();
  if (n == 1) p.first_stand_ins = p.client->frame().glyphs().standIns();
  EM_ASM({ Module.veinstrikeFrame($0); }, double(n));
  if (n == 1) {
    // The first frame makes the generated art (no cache here): worth a line in the console.
    double now = emscripten_get_now();
    std::printf(
        "veinstrike: first frame at %.0f ms since navigation; the game made in %.0f ms, "
        "the window and fonts in %.0f ms, the first frame and its art in %.0f ms\n",
        now, p.open_ms - p.start_ms, p.ready_ms - p.open_ms, now - before);
    p.client->OpenAudio();
  }
  SaveAfterPurchase();
  if (!going || p.session->quit()) Stop(true, true);
}

void StartGame() {
  Page& p = ThePage();
  p.start_ms = emscripten_get_now();
  SessionOptions options;
  options.data_dir = kDataDir;
  options.asset_dir = kAssets;
  options.seed = p.seed;
  options.server_url = p.server;
  options.start_screen = true;  // as the desktop window: the player presses 시작
  std::string error;
  p.session = Session::Create(options, error);
  if (!p.session) {
    std::fprintf(stderr, "veinstrike: %s\n", error.c_str());
    EM_ASM({ Module.veinstrikeFailed('start'); });
    return;
  }
  GameScene& game = p.session->game();
  // No thread to write on: saves go to the in-memory files at once, then one copy to IndexedDB.
  game.saves->background = false;
  auto told = std::move(game.saves->on_result);
  game.saves->on_result = [told](bool ok) {
    if (told) told(ok);
    Saved(ok);
  };
  // The copy from localStorage is not in IndexedDB yet.
  if (p.restored) RequestCopy();
  p.open_ms = emscripten_get_now();
  FollowPageSize();
  ClientOptions client;
  client.width = p.width;
  client.height = p.height;
  client.font_dir = kFonts;
  client.open_audio = false;  // after the first frame: making the clips takes ~0.2 s here
  client.art_cache = false;   // made anew each visit; see the README for what it costs
  p.client = Client::Open(game, client);
  if (!p.client || p.client->result() != 0) {
    std::fprintf(stderr, "veinstrike: the page cannot draw (WebGL 2 is needed)\n");
    EM_ASM({ Module.veinstrikeFailed('webgl'); });
    p.client.reset();
    return;
  }
  p.ready_ms = emscripten_get_now();
  // The data holds the start screen's letters; the page fetches the game's faces and the
  // fallback face once the game's files are in.
  p.client->frame().glyphs().ExpectFaces();
  p.client->frame().glyphs().ExpectFallback();
  // GLFW makes a mouse of every touch; the page follows each finger itself.
  // clang-format off
  EM_ASM({
    var c = Module['canvas'];
    c.removeEventListener('touchstart', GLFW.onMouseButtonDown, true);
    c.removeEventListener('touchmove', GLFW.onMousemove, true);
    c.removeEventListener('touchend', GLFW.onMouseButtonUp, true);
    c.removeEventListener('touchcancel', GLFW.onMouseButtonUp, true);
  });
  // clang-format on
  emscripten_set_touchstart_callback("#game", nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback("#game", nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback("#game", nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback("#game", nullptr, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                    OnMouseGesture);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyGesture);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  // clang-format off
  EM_ASM({
    window.addEventListener(
        'pagehide', function() { _vs_page_hidden(); });
  });
  // clang-format on
  const Gamemanager& g = *game.registry.gamemanager;
  p.gold = g.Gold;
  p.ruby = g.Ruby;
  p.dia = g.Dia;
  emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
  EM_ASM({ Module.veinstrikeStarted(); });
}

// The page's script calls back once this tab holds the game.
// clang-format off
EM_JS(void, WaitForHold, (), {
  Module.veinstrikeHold(function() { _vs_held(); });
});
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vs_held() { LoadStore(kStore, kSaveFile); }

EMSCRIPTEN_KEEPALIVE void vs_store_loaded(int restored) {
  ThePage().restored = restored != 0;
  StartGame();
}

EMSCRIPTEN_KEEPALIVE void vs_store_copied(int) {
  Page& p = ThePage();
  if (p.copies.Finished()) {
    CopyToStore();
  } else if (p.stopping) {
    p.stopping = false;
    TellStopped();
  }
}

EMSCRIPTEN_KEEPALIVE void vs_page_hidden() { SaveAndCopy(); }

// Another tab takes the game (save: 1, it asked) or has taken it (0: nothing more is written).
EMSCRIPTEN_KEEPALIVE void vs_stop(int save) { Stop(save != 0, false); }

// The game's regular and bold faces (the page fetched them), or none (null and 0: they could not
// be fetched, and nothing more is awaited from them); 1 when the glyphs use them.
EMSCRIPTEN_KEEPALIVE int vs_game_faces(const uint8_t* regular, int regular_size,
                                       const uint8_t* bold, int bold_size) {
  Page& p = ThePage();
  if (!p.client) return 0;
  auto bytes = [](const uint8_t* data, int size) {
    return data && size > 0 ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
  };
  GlyphCache& glyphs = p.client->frame().glyphs();
  if (glyphs.AddFaces(bytes(regular, regular_size), bytes(bold, bold_size))) return 1;
  if (regular_size > 0) std::fprintf(stderr, "veinstrike: %s\n", glyphs.error().c_str());
  return 0;
}

// The fallback face's bytes (the page fetched them); 1 when the glyphs use it.
EMSCRIPTEN_KEEPALIVE int vs_fallback_font(const uint8_t* data, int size) {
  Page& p = ThePage();
  if (!p.client || !data || size <= 0) return 0;
  GlyphCache& glyphs = p.client->frame().glyphs();
  if (!glyphs.AddFallback(std::vector<uint8_t>(data, data + size))) {
    std::fprintf(stderr, "veinstrike: %s\n", glyphs.error().c_str());
    return 0;
  }
  return 1;
}

// One console line, as the headless runner runs it; its output, then any error.
EMSCRIPTEN_KEEPALIVE const char* vs_console(const char* line) {
  Page& p = ThePage();
  if (!p.session) {
    p.answer = "error: the game has not started\n";
    return p.answer.c_str();
  }
  std::ostringstream out;
  std::vector<std::string> words = Console::Tokenize(line ? line : "");
  if (!words.empty() && words[0] == "online") {
    // Answers arrive only between frames here: waiting inside one would play on for the whole
    // wait (hours of game time in seconds) and hear nothing.
    p.answer = "error: failed: the page hears the server between frames; poll from the page\n";
    return p.answer.c_str();
  }
  std::string error = p.session->console().Execute(line ? line : "", out);
  if (!error.empty()) out << "error: " << error << "\n";
  p.answer = std::move(out).str();
  return p.answer.c_str();
}

// "x y width height" in fractions of the canvas from its top-left; empty when not on screen.
EMSCRIPTEN_KEEPALIVE const char* vs_locate(const char* path) {
  Page& p = ThePage();
  p.answer.clear();
  if (!p.client || !path) return p.answer.c_str();
  std::optional<Rect> r = p.client->Locate(path);
  if (!r) return p.answer.c_str();
  char text[128];
  std::snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f", double(r->x), double(r->y), double(r->w),
                double(r->h));
  p.answer = text;
  return p.answer.c_str();
}

EMSCRIPTEN_KEEPALIVE double vs_step_ms() {
  return ThePage().client ? ThePage().client->stepMs() : 0.0;
}
EMSCRIPTEN_KEEPALIVE double vs_frame_ms() {
  return ThePage().client ? ThePage().client->frameMs() : 0.0;
}
// Stand-in letters (waiting for a face) in the first frame.
EMSCRIPTEN_KEEPALIVE int vs_first_stand_ins() { return ThePage().first_stand_ins; }
// The world's drawing quality now: its samples per pixel and its render scale.
EMSCRIPTEN_KEEPALIVE int vs_quality_msaa() {
  return ThePage().client ? ThePage().client->quality().msaa : 0;
}
EMSCRIPTEN_KEEPALIVE double vs_quality_scale() {
  return ThePage().client ? double(ThePage().client->quality().scale) : 1.0;
}

}  // extern "C"

int main() {
  Page& p = ThePage();
  if (std::optional<std::string> server = Query("server")) p.server = *server;
  if (std::optional<std::string> seed = Query("seed")) {
    uint64_t n = 0;
    const char* end = seed->data() + seed->size();
    auto [ptr, ec] = std::from_chars(seed->data(), end, n);
    if (ec != std::errc() || ptr != end || seed->empty()) {
      std::fprintf(stderr, "veinstrike: seed=%s is no whole number; playing unseeded\n",
                   seed->c_str());
    } else {
      p.seed = n;
    }
  }
  // The game is made only once this tab holds it and the saves are back from IndexedDB.
  WaitForHold();
  return 0;
}
