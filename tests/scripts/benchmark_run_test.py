#!/usr/bin/env python3
"""A benchmark that reports an error fails the benchmark run, named with its message.

Usage: benchmark_run_test.py REPORTING_BENCHMARK (tests/scripts/reporting_benchmark.cpp)
"""
import os
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN = os.path.join(ROOT, "scripts", "run_benchmark.sh")
BENCHMARK = None


def run(*command):
    return subprocess.run(["bash", RUN, "reporting_benchmark", "60", *command],
                          capture_output=True, text=True, check=False)


class BenchmarkRunTest(unittest.TestCase):
    def test_each_outcome(self):
        cases = [
            # (arguments, fails, words in the output)
            (["--benchmark_filter=Sound"], False, []),
            (["--benchmark_filter=NothingToMeasure"], True,
             ["== FAILED: reporting_benchmark: BM_NothingToMeasure/iterations:1 reported an "
              "error: the caret drew no frame"]),
            ([], True, ["BM_NothingToMeasure/iterations:1 reported an error"]),
            (["--benchmark_filter=NoSuchBenchmark"], False, []),
        ]
        for arguments, fails, words in cases:
            with self.subTest(arguments=arguments):
                result = run(BENCHMARK, *arguments)
                report = result.stdout + result.stderr
                self.assertEqual(result.returncode != 0, fails, report)
                self.assertEqual("FAILED" in result.stdout, fails, report)
                for word in words:
                    self.assertIn(word, result.stdout)

    def test_a_program_that_fails_is_named_with_its_code(self):
        result = run(sys.executable, "-c", "import sys; sys.exit(3)")
        self.assertEqual(result.returncode, 3)
        self.assertIn("== FAILED: reporting_benchmark ended with exit code 3", result.stdout)


if __name__ == "__main__":
    BENCHMARK = sys.argv.pop(1)
    unittest.main()
