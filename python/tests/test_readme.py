"""The Python examples of python/README.md and of the repository's README.md
(every ```python block) run as they stand, each in a fresh namespace."""

import pathlib
import re

import pytest

_REPO = pathlib.Path(__file__).resolve().parents[2]

_BLOCK = re.compile(r"^```python\n(.*?)^```", re.S | re.M)


def _blocks(path):
    return _BLOCK.findall(path.read_text()) if path.exists() else []


def test_the_package_readme_has_examples_that_run(capsys):
    blocks = _blocks(_REPO / "python" / "README.md")
    assert blocks, "python/README.md has no ```python block"
    for code in blocks:
        exec(compile(code, "python/README.md", "exec"), {})
    # The usage example's figure: about the false-alarm rate chosen.
    marked = float(re.search(r"([0-9.]+) % of the patch marked", capsys.readouterr().out).group(1))
    assert 0.01 < marked < 0.5


@pytest.mark.parametrize("code", _blocks(_REPO / "README.md") or [None])
def test_the_readme_python_examples_run(code, capsys):
    if code is None:
        pytest.skip("README.md has no ```python block")
    exec(compile(code, "README.md", "exec"), {})
    # An example that prints the patch's marked fraction shows about the
    # false-alarm rate it chose.
    printed = re.search(r"([0-9.]+) % of the patch marked", capsys.readouterr().out)
    if printed:
        assert 0.01 < float(printed.group(1)) < 0.5
