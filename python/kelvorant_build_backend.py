"""The build backend of pyproject.toml: CMake builds the extension kelvorant._core
for the interpreter that runs this backend, and the wheel is zipped from the package
folder the build leaves (build/python-TAG/python/kelvorant, or the folder that the
environment variable KELVORANT_BUILD_FOLDER names). It needs nothing beyond
the standard library, CMake, a C++20 compiler, GMP and pybind11 (scripts/install-deps.sh
installs them), and fetches nothing.

PEP 517 hooks: build_wheel, prepare_metadata_for_build_wheel and their
get_requires_* (none).
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
NAME = "kelvorant"
SUMMARY = "Exact series and closed forms of strip-tiling generating functions"


def _version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    match = re.search(r"project\(kelvorant VERSION (\d+\.\d+\.\d+)", text)
    if not match:
        raise RuntimeError("CMakeLists.txt names no project version")
    return match.group(1)


def _tag():
    if sys.implementation.name != "cpython":
        raise RuntimeError("kelvorant's extension is built for CPython only")
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}{sys.abiflags}-{platform}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _metadata_files():
    metadata = (
        "Metadata-Version: 2.1\n"
        f"Name: {NAME}\n"
        f"Version: {_version()}\n"
        f"Summary: {SUMMARY}\n"
        "Requires-Python: >=3.9\n"
    )
    wheel = (
        "Wheel-Version: 1.0\n"
        "Generator: kelvorant_build_backend\n"
        "Root-Is-Purelib: false\n"
        f"Tag: {_tag()}\n"
    )
    return {"METADATA": metadata, "WHEEL": wheel}


def _build_folder():
    # KELVORANT_BUILD_FOLDER puts the CMake build elsewhere (the tests do).
    folder = Path(os.environ.get("KELVORANT_BUILD_FOLDER", SOURCE / "build" / f"python-{_tag()}"))
    try:
        folder.mkdir(parents=True, exist_ok=True)
        return folder
    except OSError:  # a read-only checkout
        return Path(tempfile.mkdtemp(prefix="kelvorant-build-"))


def _run(command):
    print("+", " ".join(command), file=sys.stderr, flush=True)
    subprocess.run(command, check=True, stdout=sys.stderr)


def _build_package():
    """Builds the extension; returns the package folder holding it and the .py files."""
    if shutil.which("cmake") is None:
        raise RuntimeError("kelvorant is built with CMake: run scripts/install-deps.sh first")
    folder = _build_folder()
    configure = ["cmake", "-S", str(SOURCE), "-B", str(folder),
                 "-DCMAKE_BUILD_TYPE=Release",
                 "-DKELVORANT_BUILD_TESTS=OFF", "-DKELVORANT_BUILD_BENCH=OFF",
                 f"-DPython3_EXECUTABLE={sys.executable}"]
    if shutil.which("ninja") is not None and not (folder / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    _run(configure)
    jobs = str(min(6, os.cpu_count() or 1))
    _run(["cmake", "--build", str(folder), "--target", "kelvorant_python", "-j", jobs])
    return folder / "python" / NAME


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = Path(metadata_directory) / _dist_info()
    folder.mkdir(parents=True, exist_ok=True)
    for name, text in _metadata_files().items():
        (folder / name).write_text(text)
    return folder.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    package = _build_package()
    wheel_name = f"{NAME}-{_version()}-{_tag()}.whl"
    files = []
    for path in sorted(package.iterdir()):
        if path.is_file() and (path.suffix in (".py", ".pyi", ".so") or path.name == "py.typed"):
            files.append((f"{NAME}/{path.name}", path.read_bytes()))
    for name, text in _metadata_files().items():
        files.append((f"{_dist_info()}/{name}", text.encode()))
    record = "".join(_record_line(name, data) for name, data in files)
    record += f"{_dist_info()}/RECORD,,\n"
    files.append((f"{_dist_info()}/RECORD", record.encode()))
    target = Path(wheel_directory) / wheel_name
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            wheel.writestr(name, data)
    return wheel_name
