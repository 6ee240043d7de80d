#!/usr/bin/env python3
"""The layering check passes on the tree and fails on each kind of breach."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, "--root", root],
                          capture_output=True, text=True, check=False)


class LayeringCheckTest(unittest.TestCase):
    def test_the_repository_follows_its_rules(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_scratch_breach_fails(self):
        cases = [
            # (file, include, expected words in the report)
            ("platform/foundation/scratch.cpp", "uikit/view.h", "may not include"),
            ("chat/scratch.h", "scan/scan_scene.h", "may not include"),
            ("utils/scratch.cpp", "swiftui/detail/graph_core.h", "is private to"),
            ("app/scratch.cpp", "render/view_snapshot.h", "may not include"),
            ("tests/app/scratch_test.cpp", "shell/startup/app_world.h", "may not include"),
            # a model folder never includes a view folder, its own feature's or another's
            ("scan/crop/scratch.cpp", "scan/crop_view/crop_frame_view.h", "the model scan/crop"),
            ("chat/conversation/scratch.h", "chat/input/message_input_view.h", "may not include the view"),
            ("scan/song/scratch.cpp", "chat/messages/message_view.h", "may not include the view"),
            ("tests/chat/history/scratch_test.cpp", "chat/history_view/chat_history_cell_view.h",
             "may not include the view"),
        ]
        for path, include, words in cases:
            with self.subTest(path=path, include=include), tempfile.TemporaryDirectory() as tree:
                shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(tree, "scripts"))
                for name in os.listdir(os.path.join(ROOT, "platform")):
                    os.makedirs(os.path.join(tree, "platform", name), exist_ok=True)
                self.assertEqual(run_check(tree).returncode, 0)
                target = os.path.join(tree, path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as scratch:
                    scratch.write(f'#include "{include}"\n')
                result = run_check(tree)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{path}:1:", result.stdout)
                self.assertIn(words, result.stdout)

    def test_every_library_of_a_sorted_folder_is_a_model_or_a_view(self):
        with tempfile.TemporaryDirectory() as tree:
            shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(tree, "scripts"))
            os.makedirs(os.path.join(tree, "platform", "foundation"))
            for library in ("chat/history", "chat/history_view", "chat/unsorted"):
                os.makedirs(os.path.join(tree, library))
                with open(os.path.join(tree, library, "CMakeLists.txt"), "w", encoding="utf-8"):
                    pass
            result = run_check(tree)
            self.assertEqual(result.returncode, 1)
            self.assertIn("chat/unsorted: neither a models nor a views folder", result.stdout)
            # a folder the rules name that is gone (renamed) is reported too
            self.assertIn("chat/conversation: named in the rules but no library folder", result.stdout)
            self.assertNotIn("chat/history:", result.stdout)

    def test_allowed_includes_pass(self):
        with tempfile.TemporaryDirectory() as tree:
            shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(tree, "scripts"))
            for name in ("foundation", "graphics", "render"):
                os.makedirs(os.path.join(tree, "platform", name))
            files = {
                "shell/main_scene.cpp": "chat/conversation/chat_view_model.h",
                "platform/render/qt.cpp": "graphics/detail/qt_bridge.h",
                "tests/platform/graphics/snap_test.cpp": "render/view_snapshot.h",
                # views may include models and other views
                "scan/crop_view/frame.cpp": "scan/crop/crop_edit_model.h",
                "scan/scene/tab.cpp": "scan/crop_view/crop_frame_view.h",
                "chat/conversation_view/list.cpp": "chat/messages/message_view.h",
            }
            for path, include in files.items():
                os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                with open(os.path.join(tree, path), "w", encoding="utf-8") as source:
                    source.write(f'#include "{include}"\n#include <vector>\n')
            result = run_check(tree)
            self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
