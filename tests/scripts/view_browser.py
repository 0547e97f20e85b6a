"""view_browser: headless Chromium driven over its DevTools pipe, for the knot view page's tests and bench.

Browser() starts /usr/bin/chromium with a software WebGL renderer and a fresh
profile, attaches to its page and records console errors, exceptions and
every network request. find_chromium() returns None where it is not
installed, so callers can skip.
"""
import base64
import io
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = "/usr/bin/chromium"


def find_chromium():
    return CHROMIUM if os.access(CHROMIUM, os.X_OK) else None


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, width=1280, height=900, timeout=60):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="torvex-chromium-")
        cmd_r, self._cmd_w = os.pipe()
        self._out_r, out_w = os.pipe()
        args = [CHROMIUM, "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-gpu-sandbox", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")

        def child_fds():
            # the DevTools pipe: commands on fd 3, answers on fd 4
            a, b = os.dup(cmd_r), os.dup(out_w)  # above 4, so neither end is overwritten
            a, b = os.dup2(a, 100), os.dup2(b, 101)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=child_fds, close_fds=False)
        os.close(cmd_r)
        os.close(out_w)
        self._next = 0
        self._answers = {}
        self._cv = threading.Condition()
        self.events = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = [t for t in targets if t["type"] == "page"]
        target = page[0]["targetId"] if page else self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Runtime", "Log", "Network", "Page"):
            self.call(domain + ".enable")

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._out_r, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                msg, buf = buf.split(b"\0", 1)
                m = json.loads(msg)
                with self._cv:
                    if "id" in m:
                        self._answers[m["id"]] = m
                    else:
                        self.events.append(m)
                    self._cv.notify_all()
        with self._cv:
            self._answers[-1] = None
            self._cv.notify_all()

    def call(self, method, **params):
        self._next += 1
        msg = {"id": self._next, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            msg["sessionId"] = self.session
        os.write(self._cmd_w, json.dumps(msg).encode() + b"\0")
        end = time.time() + self.timeout
        with self._cv:
            while self._next not in self._answers:
                if -1 in self._answers or time.time() > end:
                    raise BrowserError("no answer from Chromium to " + method)
                self._cv.wait(0.1)
            m = self._answers.pop(self._next)
        if "error" in m:
            raise BrowserError("%s: %s" % (method, m["error"]))
        return m.get("result", {})

    def evaluate(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise BrowserError("page: %s: %s" % (expr, r["exceptionDetails"]))
        return r["result"].get("value")

    def open(self, path, ready="window.__torvex && window.__torvex.ready", wait=30):
        """Loads a file and waits until ready is true; returns the seconds taken."""
        url = "file://" + os.path.abspath(path)
        if self.evaluate("location.href") == url:  # the same page again: leave it first
            self.call("Page.navigate", url="about:blank")
            end = time.time() + wait
            while self.evaluate("location.href") != "about:blank" and time.time() < end:
                time.sleep(0.02)
        with self._cv:
            self.events.clear()  # errors and requests are the new page's
        t0 = time.time()
        self.call("Page.navigate", url=url)
        while time.time() - t0 < wait:
            try:
                # the new document, not the one being left
                if self.evaluate("location.href === %s && !!(%s)" % (json.dumps(url), ready)):
                    return time.time() - t0
            except BrowserError:
                pass
            time.sleep(0.02)
        raise BrowserError("page not ready after %d s: %s" % (wait, path))

    def screenshot(self):
        """The viewport as a PIL image."""
        from PIL import Image
        png = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        return Image.open(io.BytesIO(png)).convert("RGB")

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode)

    def errors(self):
        """Console errors, uncaught exceptions and error log entries so far."""
        out = []
        for e in list(self.events):
            m, p = e.get("method"), e.get("params", {})
            if m == "Runtime.exceptionThrown":
                out.append(json.dumps(p.get("exceptionDetails", {}))[:500])
            elif m == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
            elif m == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                out.append(p["entry"].get("text", ""))
        return out

    def requests(self):
        return [e["params"]["request"]["url"] for e in list(self.events)
                if e.get("method") == "Network.requestWillBeSent"]

    def close(self):
        try:
            self.call("Browser.close")
        except BrowserError:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._cmd_w, self._out_r):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
