"""What scripts/loadtest and scripts/soak share: building the release server, starting it (and
PostgreSQL and Redis when the server can use them) on free loopback ports with data of their own,
and stopping every process by its pid."""

import os
import pwd
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build", "release")  # what ./play and ./test build
SERVER = os.path.join(BUILD, "server", "veinstrike-server")
SEED = os.path.join(BUILD, "server", "veinstrike-seed")
PG_BIN = "/usr/lib/postgresql/15/bin"
NO_LIMITS = ["--rate-ip", "0", "--rate-register", "0", "--rate-account", "0", "--rate-sign-in", "0"]


def ceiling_off(help_text):
    """The flags that turn the score ceiling off, for a server whose --help is `help_text`: load
    clients post made-up scores that no account of their age could have."""
    return ["--score-ceiling", "off"] if "FILE|off" in help_text else []


def say(text):
    print(text, flush=True)


def build(targets=("veinstrike-server", "veinstrike-seed")):
    """Installs the packages and builds the release server and the seed tool (or `targets`)."""
    subprocess.run([os.path.join(ROOT, "scripts", "install-deps")], check=True)
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j6", "--target", *targets], check=True,
                   stdout=subprocess.DEVNULL)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def server_flags():
    """The flags this server build knows, from its --help."""
    text = subprocess.run([SERVER, "--help"], capture_output=True, text=True).stdout
    return {word for word in text.split() if word.startswith("--")}


def stop_pid(process, sig=signal.SIGTERM, wait=30):
    if process is None or process.poll() is not None:
        return
    process.send_signal(sig)
    try:
        process.wait(wait)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Server:
    """One veinstrike-server process; `cpus` is a taskset list or None for every core."""

    def __init__(self, data_dir, cpus=None, port=0, extra=(), threads=256, log=os.devnull):
        self.data_dir, self.cpus, self.extra = data_dir, cpus, list(extra)
        self.threads, self.log = threads, log
        self.port = port
        self.process = None

    def start(self, timeout=120):
        help_text = subprocess.run([SERVER, "--help"], capture_output=True, text=True).stdout
        command = [SERVER, "--data-dir", self.data_dir, "--port", str(self.port), "--threads",
                   str(self.threads), "--log", self.log] + NO_LIMITS + ceiling_off(help_text)
        command += self.extra
        if self.cpus is not None:
            command = ["taskset", "-c", self.cpus] + command
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        line = b""
        deadline = time.time() + timeout
        while not line.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 0.5)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 256)
                if not chunk:
                    break
                line += chunk
        text = line.decode(errors="replace").strip()
        if not text.startswith("listening on "):
            stop_pid(self.process, signal.SIGKILL)
            raise RuntimeError(f"the server did not start: {text or 'no output'}")
        self.port = int(text.rsplit(":", 1)[1])
        return self

    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def stop(self):
        stop_pid(self.process)

    def kill9(self):
        stop_pid(self.process, signal.SIGKILL)


def get(url, timeout=5):
    with urllib.request.urlopen(url, timeout=timeout) as answer:
        return answer.status, answer.read()


class Postgres:
    """A throwaway PostgreSQL 15 cluster in a temporary directory on a free loopback port, run as
    an unprivileged user when we are root (PostgreSQL refuses root)."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vs-pg-")
        self.port = free_port()
        self.user = []
        if os.geteuid() == 0:
            os.chown(self.dir, pwd.getpwnam("nobody").pw_uid, pwd.getpwnam("nobody").pw_gid)
            self.user = ["runuser", "-u", "nobody", "--"]
        self.started = False

    @staticmethod
    def missing():
        if not os.path.exists(os.path.join(PG_BIN, "initdb")):
            return "initdb not found: install postgresql-15"
        if not shutil.which("psql"):
            return "psql not found: install postgresql-client-15"
        return None

    def _run(self, *args, **kw):
        return subprocess.run(self.user + list(args), check=True, stdout=subprocess.DEVNULL,
                              **kw)

    def start(self):
        data = os.path.join(self.dir, "data")
        self._run(os.path.join(PG_BIN, "initdb"), "-D", data, "-U", "veinstrike", "-A", "trust",
                  "--no-sync")
        self._run(os.path.join(PG_BIN, "pg_ctl"), "-D", data, "-l",
                  os.path.join(self.dir, "log"), "-w", "-o",
                  f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1", "start")
        self.started = True
        self.psql("-d", "postgres", "-c", "CREATE DATABASE veinstrike")
        return self

    def url(self):
        return f"postgresql://veinstrike@127.0.0.1:{self.port}/veinstrike"

    def psql(self, *args):
        subprocess.run(["psql", "-q", "-h", "127.0.0.1", "-p", str(self.port), "-U",
                        "veinstrike", "-v", "ON_ERROR_STOP=1"] + list(args), check=True,
                       stdout=subprocess.DEVNULL)

    def stop(self):
        if self.started:
            pid_file = os.path.join(self.dir, "data", "postmaster.pid")
            try:
                with open(pid_file) as f:
                    os.kill(int(f.readline()), signal.SIGINT)  # fast shutdown
                for _ in range(100):
                    if not os.path.exists(pid_file):
                        break
                    time.sleep(0.1)
            except (OSError, ValueError):
                pass
            self.started = False
        shutil.rmtree(self.dir, ignore_errors=True)


class Redis:
    """A throwaway redis-server on a free loopback port, in-memory only."""

    def __init__(self):
        self.port = free_port()
        self.process = None

    @staticmethod
    def missing():
        return None if shutil.which("redis-server") else "redis-server not found: install it"

    def start(self):
        self.process = subprocess.Popen(
            ["redis-server", "--port", str(self.port), "--bind", "127.0.0.1", "--save", "",
             "--appendonly", "no"], stdout=subprocess.DEVNULL)
        for _ in range(100):
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return self
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("redis-server did not start")

    def url(self):
        return f"redis://127.0.0.1:{self.port}"

    def stop(self):
        stop_pid(self.process)


def pg_redis_missing(flags):
    """Why the PostgreSQL + Redis runs cannot happen here, or None."""
    if "--db" not in flags:
        return "n/a (server lacks --db)"
    if "--redis" not in flags:
        return "n/a (server lacks --redis)"
    for why in (Postgres.missing(), Redis.missing()):
        if why:
            return f"n/a ({why})"
    return None


def seed_postgres(pg, data_dir, players, listed, listing):
    """Seeds PostgreSQL through CSV files and COPY; the schema comes from the server itself."""
    os.makedirs(data_dir, exist_ok=True)
    Server(data_dir, extra=["--db", pg.url()]).start().stop()  # applies the migrations
    csv_dir = tempfile.mkdtemp(prefix="vs-csv-")
    os.chmod(csv_dir, 0o755)
    subprocess.run([SEED, "--data-dir", data_dir, "--players", str(players), "--listed",
                    str(listed), "--list", listing, "--csv", csv_dir], check=True,
                   stdout=subprocess.DEVNULL)
    pg.psql("-d", "veinstrike", "-c",
            f"\\copy accounts (player_id, secret_hash, display_name, created_at) FROM "
            f"'{csv_dir}/accounts.csv' WITH (FORMAT csv)")
    pg.psql("-d", "veinstrike", "-c",
            f"\\copy stats (player_id, name, value, reached_at, seq) FROM "
            f"'{csv_dir}/stats.csv' WITH (FORMAT csv)")
    shutil.rmtree(csv_dir, ignore_errors=True)


def fail(message):
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr)
    sys.exit(1)
