#!/usr/bin/env python3
"""The idiom check passes on the tree and fails on each kind of breach."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_idioms.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, "--root", root],
                          capture_output=True, text=True, check=False)


class IdiomCheckTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(self.tree, "scripts"))

    def write(self, path, text):
        target = os.path.join(self.tree, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as scratch:
            scratch.write(text)

    def test_the_repository_follows_its_idioms(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_scratch_breach_fails(self):
        cases = [
            # (file, second line of code, expected words in the report)
            ("chat/scratch.cpp", "auto weak = weak_from_this();", "weak callback"),
            ("platform/uikit/scratch.h", "std::weak_ptr<X> w = item.weak_from_this ();",
             "weak callback"),
            ("platform/swiftui/scratch.cpp", 'std::fprintf(stderr, "refused\\n");', "stderr write"),
            ("app/scratch.cpp", 'std::cerr << "failed";', "stderr write"),
            ("platform/render/scratch.cpp", 'qWarning("no screen");', "stderr write"),
            ("utils/scratch.cpp", 'std::clog << "note";', "stderr write"),
            ("platform/foundation/user_defaults.cpp", "std::fputs(text, stderr);",
             "stderr write"),
            ("shell/scratch.cpp", 'auto on = std::getenv("TEZMO_RUNNING_TESTS");',
             "test-mode read"),
            ("platform/uikit/scratch.cpp",
             'ProcessInfo::environment("XCTestConfigurationFilePath");', "test-mode read"),
            ("utils/uikit/scratch.cpp", "double v = std::strtod(text.c_str(), &end);",
             "locale-dependent number read"),
            ("platform/text/scratch.cpp", "return {std::stod(match[1]), 0};",
             "locale-dependent number read"),
            ("app/scratch.cpp", "float f = strtof (s, nullptr);", "locale-dependent number read"),
            ("chat/scratch.cpp", "auto r = std::stof(text);", "locale-dependent number read"),
            ("scan/scratch.cpp", "double d = atof(s);", "locale-dependent number read"),
            ("shell/scratch.cpp", "long double d = std::strtold(s, nullptr);",
             "locale-dependent number read"),
            ("platform/media/scratch.cpp", 'std::sscanf(line, "%d %lf", &n, &x);',
             "locale-dependent number read"),
            ("platform/graphics/scratch.cpp", 'fscanf(file, "%g", &x);',
             "locale-dependent number read"),
            # The exceptions are exact: a neighbour of the diagnostics file or
            # of dispatch is checked like any other file.
            ("platform/foundation/diagnostics_extra.cpp", "std::cerr << 1;", "stderr write"),
            ("platform/dispatchers/scratch.cpp", "weak_from_this();", "weak callback"),
        ]
        self.assertEqual(run_check(self.tree).returncode, 0)
        for path, code, words in cases:
            with self.subTest(path=path, code=code):
                self.write(path, f"// {words}\n{code}\n")
                result = run_check(self.tree)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{path}:2: {words}", result.stdout)
                os.remove(os.path.join(self.tree, path))

    def test_named_places_comments_programs_and_tests_pass(self):
        files = {
            "platform/dispatch/weak_guard.h": "auto weak = owner.weak_from_this();\n",
            "platform/foundation/diagnostics.cpp": 'std::fprintf(stderr, "%s\\n", text);\n',
            "platform/foundation/test_mode.cpp": 'std::getenv("TEZMO_RUNNING_TESTS");\n',
            "apps/tezmo/main.cpp": 'std::cerr << "usage: tezmo";\n',
            "tests/app/scratch_test.cpp": 'setenv("TEZMO_RUNNING_TESTS", "1", 1);\n'
                                          "std::cerr << 1; weak_from_this();\n",
            # Integers and writing numbers do not depend on the decimal point;
            # the locale-free readers pass.
            "platform/foundation/numbers.cpp": 'int n = std::stoi(s); long l = std::strtol(s, 0, 10);\n'
                                               'std::sscanf(line, "%d:%d", &a, &b);\n'
                                               "std::from_chars(b, e, value); decimalNumber(t);\n"
                                               "strtod_l(s, nullptr, cLocale);\n",
            "tests/utils/scratch_test.cpp": "double d = std::strtod(s, nullptr); atof(s);\n",
            "chat/commented.cpp": "// weak_from_this() was here; std::cerr too\n"
                                  "/* TEZMO_RUNNING_TESTS\n   stderr */ int x = 1;\n"
                                  'const char* url = "https://example.org/stderr_free";\n',
        }
        for path, text in files.items():
            self.write(path, text)
        result = run_check(self.tree)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_long_engine_functions_and_graphics_files_fail(self):
        def body(lines):
            return "".join(f"  step({n});\n" for n in range(lines))

        # (file, text, expected report line or None when it passes). A
        # function's length runs from its name's line to its closing brace.
        cases = [
            ("platform/uikit/scratch.cpp", "void f() {\n" + body(57) + "}\n", None),
            ("platform/uikit/scratch.cpp", "void f() {\n" + body(58) + "}\n",
             "platform/uikit/scratch.cpp:1: long function 'f', 60 lines"),
            ("platform/media/scratch.cpp",
             "// notes\nstd::optional<int>\nSong::best(int a,\n           int b) const {\n"
             + body(57) + "}\n",
             "platform/media/scratch.cpp:3: long function 'Song::best', 60 lines"),
            # Members inside namespaces and classes, constructors with braced
            # initialisers, lambdas and local classes counted in their function.
            ("platform/text/scratch.h",
             "namespace tz {\nclass A : public B {\n public:\n  A() : b_{1}, c_(2) {\n"
             + body(30) + "    auto g = [&] {\n" + body(30) + "    };\n  }\n};\n}\n",
             "platform/text/scratch.h:4: long function 'A', 64 lines"),
            ("platform/render/scratch.cpp",
             "int f() noexcept(true) -> int requires X {\n  struct Local {\n"
             "    void g() {\n" + body(60) + "    }\n  };\n}\n",
             "platform/render/scratch.cpp:1: long function 'f', 66 lines"),
            # Not functions: enums, tables, class bodies, namespace-scope lambdas,
            # and braces inside literals, comments and macros.
            ("platform/text/scratch.cpp",
             "enum class E : int {\n" + "  a,\n" * 70 + "};\n"
             "const int kTable[] = {\n" + "  1,\n" * 70 + "};\n"
             "struct S {\n" + "  int x;\n" * 70 + "};\n"
             "auto handler = [](int x) {\n" + body(70) + "};\n"
             "void f() {\n  const char* s = \"}}}\";\n  char c = '}';\n  // }\n"
             "#define OPEN {\n" + body(50) + "}\n", None),
            ("utils/core/scratch.cpp", "void f() {\n" + body(80) + "}\n", None),
            ("platform/graphics/scratch.cpp", "int x;\n" * 800, None),
            ("platform/graphics/scratch.cpp", "int x;\n" * 801,
             "platform/graphics/scratch.cpp:1: long file, 801 lines"),
            ("platform/uikit/scratch.cpp", "int x;\n" * 900, None),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, expected=expected):
                self.write(path, text)
                result = run_check(self.tree)
                os.remove(os.path.join(self.tree, path))
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(expected, result.stdout)
                    if "function" in expected:
                        self.assertIn("name its steps", result.stdout)

    def test_a_breach_after_a_comment_keeps_its_line(self):
        self.write("scan/scratch.cpp", "/* one\n   two */\nconst char* s = \"//\"; std::cerr << s;\n")
        result = run_check(self.tree)
        self.assertEqual(result.returncode, 1)
        self.assertIn("scan/scratch.cpp:3: stderr write", result.stdout)


if __name__ == "__main__":
    unittest.main()
