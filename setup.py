"""setup.py: builds the torvex package's binding from the library's own sources (no downloads)."""
import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))


def sources():
    files = sorted(glob.glob(os.path.join("src", "*", "*.cpp")))
    return files + [os.path.join("python", "src", "_torvex.cpp"),
                    os.path.join("python", "src", "_links.cpp")]


# As the CMake Release build compiles the library, so hulls and numbers agree;
# Qhull's non-reentrant shared library (Debian's libqhull-dev).
ext = Pybind11Extension(
    "torvex._torvex", sources(), include_dirs=["include", "src/core", "src/io", "src/cli"], cxx_std=17,
    libraries=["qhull", "z"], extra_compile_args=["-O3", "-DNDEBUG"])

ParallelCompile("TORVEX_BUILD_JOBS", default=3).install()
# Apart from the CMake build tree (build/).
setup(ext_modules=[ext], cmdclass={"build_ext": build_ext},
      options={"build": {"build_base": "build-python"}})
