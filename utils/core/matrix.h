#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "utils/core/collections.h"
#include "utils/core/hashing.h"

namespace tz {

struct MatrixPosition {
  int row = 0;
  int column = 0;

  friend bool operator==(const MatrixPosition&, const MatrixPosition&) = default;
};

inline void to_json(nlohmann::json& json, const MatrixPosition& position) {
  json = {{"row", position.row}, {"column", position.column}};
}
inline void from_json(const nlohmann::json& json, MatrixPosition& position) {
  json.at("row").get_to(position.row);
  json.at("column").get_to(position.column);
}

// A grid of rows x columns elements kept in row-major order. The checking
// constructors keep grid.size() == rows * columns; decoding and direct writes
// of `grid` do not.
template <typename T>
struct Matrix {
  int rows = 0;
  int columns = 0;
  std::vector<T> grid;

  Matrix() = default;

  // Negative dimensions count as 0.
  Matrix(int rows, int columns, const T& repeating)
      : rows(rows < 0 ? 0 : rows),
        columns(columns < 0 ? 0 : columns),
        grid(static_cast<std::size_t>(this->rows) * this->columns, repeating) {}

  // Nothing when the grid does not hold exactly rows x columns elements.
  static std::optional<Matrix> make(int rows, int columns, std::vector<T> grid) {
    if (rows < 0 || columns < 0) return std::nullopt;
    if (grid.size() != static_cast<std::size_t>(rows) * columns) return std::nullopt;
    Matrix matrix;
    matrix.rows = rows;
    matrix.columns = columns;
    matrix.grid = std::move(grid);
    return matrix;
  }

  // Rows given as arrays; nothing when they differ in length.
  static std::optional<Matrix> fromArrays(const std::vector<std::vector<T>>& arrays) {
    Matrix matrix;
    matrix.rows = static_cast<int>(arrays.size());
    matrix.columns = arrays.empty() ? 0 : static_cast<int>(arrays.front().size());
    for (const auto& row : arrays) {
      if (static_cast<int>(row.size()) != matrix.columns) return std::nullopt;
      matrix.grid.insert(matrix.grid.end(), row.begin(), row.end());
    }
    return matrix;
  }

  int count() const { return rows * columns; }

  bool contains(int row, int column) const {
    return row >= 0 && row < rows && column >= 0 && column < columns;
  }
  bool contains(MatrixPosition position) const { return contains(position.row, position.column); }

  // The position must lie inside the matrix; outside it (or past the end of
  // a decoded grid that is too short) std::out_of_range is thrown.
  T& operator()(int row, int column) { return grid.at(flatIndex(row, column)); }
  const T& operator()(int row, int column) const { return grid.at(flatIndex(row, column)); }
  T& operator[](MatrixPosition position) { return (*this)(position.row, position.column); }
  const T& operator[](MatrixPosition position) const {
    return (*this)(position.row, position.column);
  }

  // The element at the flat index row * columns + column when that index
  // lies inside the grid, else nothing.
  std::optional<T> safe(MatrixPosition position) const {
    return elementAt(grid, static_cast<std::ptrdiff_t>(position.row) * columns + position.column);
  }

  // The row must lie inside the matrix.
  std::vector<T> row(int index) const {
    std::vector<T> result;
    result.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) result.push_back(grid.at(flatIndex(index, c)));
    return result;
  }
  std::optional<std::vector<T>> rowSafe(int index) const {
    if (index < 0 || index >= rows) return std::nullopt;
    return row(index);
  }

  // The column must lie inside the matrix; no rows give an empty column.
  std::vector<T> column(int index) const {
    std::vector<T> result;
    result.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) result.push_back(grid.at(flatIndex(r, index)));
    return result;
  }
  std::optional<std::vector<T>> columnSafe(int index) const {
    if (index < 0 || index >= columns) return std::nullopt;
    return column(index);
  }

  // The grid cut into consecutive runs of `columns` elements (a short last
  // run when a decoded grid does not fill it); without columns, `rows` empty
  // rows.
  std::vector<std::vector<T>> rowArrays() const {
    if (columns <= 0) return std::vector<std::vector<T>>(rows < 0 ? 0 : rows);
    std::vector<std::vector<T>> result;
    for (std::size_t start = 0; start < grid.size(); start += columns) {
      const std::size_t end = std::min(grid.size(), start + columns);
      result.emplace_back(grid.begin() + start, grid.begin() + end);
    }
    return result;
  }

  template <typename Transform>
  auto map(Transform&& transform) const -> Matrix<std::invoke_result_t<Transform&, const T&>> {
    Matrix<std::invoke_result_t<Transform&, const T&>> result;
    result.rows = rows;
    result.columns = columns;
    result.grid.reserve(grid.size());
    for (const auto& element : grid) result.grid.push_back(transform(element));
    return result;
  }

  template <typename Body>
  void forEach(Body&& body) const {
    for (const auto& element : grid) body(element);
  }

  // body(row, column, element) for each position, rows outer, columns inner.
  template <typename Body>
  void forEachPosition(Body&& body) const {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) body(r, c, (*this)(r, c));
    }
  }

  template <typename Body>
  void mutateEach(Body&& body) {
    tz::mutateEach(grid, std::forward<Body>(body));
  }

  template <typename Predicate>
  std::optional<T> firstWhere(Predicate&& predicate) const {
    for (const auto& element : grid) {
      if (predicate(element)) return element;
    }
    return std::nullopt;
  }

  friend bool operator==(const Matrix& a, const Matrix& b) {
    return a.rows == b.rows && a.columns == b.columns && a.grid == b.grid;
  }

 private:
  std::size_t flatIndex(int row, int column) const {
    if (!contains(row, column)) throw std::out_of_range("matrix position outside the matrix");
    return static_cast<std::size_t>(row) * columns + column;
  }
};

template <typename T>
void to_json(nlohmann::json& json, const Matrix<T>& matrix) {
  json = {{"rows", matrix.rows}, {"columns", matrix.columns}, {"grid", matrix.grid}};
}

// Stored as it is: the grid's length is not checked against the dimensions.
template <typename T>
void from_json(const nlohmann::json& json, Matrix<T>& matrix) {
  json.at("rows").get_to(matrix.rows);
  json.at("columns").get_to(matrix.columns);
  json.at("grid").get_to(matrix.grid);
}

}  // namespace tz

template <>
struct std::hash<tz::MatrixPosition> {
  std::size_t operator()(const tz::MatrixPosition& position) const {
    std::size_t seed = 0;
    tz::hashCombine(seed, std::hash<int>()(position.row));
    tz::hashCombine(seed, std::hash<int>()(position.column));
    return seed;
  }
};

template <typename T>
struct std::hash<tz::Matrix<T>> {
  std::size_t operator()(const tz::Matrix<T>& matrix) const {
    std::size_t seed = 0;
    tz::hashCombine(seed, std::hash<int>()(matrix.rows));
    tz::hashCombine(seed, std::hash<int>()(matrix.columns));
    for (const auto& element : matrix.grid) tz::hashCombine(seed, std::hash<T>()(element));
    return seed;
  }
};
