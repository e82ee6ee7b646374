"""A local veinstrike-server for a shot: started beside the game binary's build, its data under
DATA/server, its pid in DATA/server.pid (scripts/screenshots stops it after the shot) and its
address in DATA/server.txt, where the game looks for its server."""
import json
import pathlib
import subprocess
import urllib.request


class LocalServer:
    def __init__(self, data: pathlib.Path, game_binary: pathlib.Path):
        server_bin = game_binary.parent.parent / "server" / "veinstrike-server"
        server_dir = data / "server"
        server_dir.mkdir(parents=True)
        process = subprocess.Popen(
            [str(server_bin), "--data-dir", str(server_dir), "--port", "0",
             "--log", str(server_dir / "requests.log"), "--rate-register", "0"],
            stdout=subprocess.PIPE, text=True)
        (data / "server.pid").write_text(str(process.pid))
        self.url = "http://127.0.0.1:" + process.stdout.readline().strip().rsplit(":", 1)[1]
        (data / "server.txt").write_text(self.url + "\n")

    def call(self, path, body, token=None):
        request = urllib.request.Request(self.url + path, data=json.dumps(body).encode(),
                                         method="POST",
                                         headers={"Content-Type": "application/json"})
        if token:
            request.add_header("Authorization", "Bearer " + token)
        with urllib.request.urlopen(request) as answer:
            return json.loads(answer.read())

    def add_player(self, score):
        guest = self.call("/v1/guests", {})
        token = self.call("/v1/sessions", {"player_id": guest["player_id"],
                                           "secret": guest["secret"]})["token"]
        self.call("/v1/stats", {"name": "Gold", "value": score}, token)
