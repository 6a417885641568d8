#pragma once

#include "models/Issue.h"

#include <QList>
#include <QStringList>

#include <cstddef>
#include <iterator>

// Some issues of a loaded list, in an order of their own. It shares the loaded list rather than copying
// issues, so the lists derived on every keystroke cost a few integers per issue; it reads like a constant
// list of issues and stays valid after the loaded list is replaced.
class IssueSlice
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Issue;
        using difference_type = std::ptrdiff_t;
        using pointer = const Issue *;
        using reference = const Issue &;

        const_iterator() = default;
        const_iterator(const QList<Issue> *source, QList<int>::const_iterator row)
            : m_source(source)
            , m_row(row)
        {
        }
        reference operator*() const { return (*m_source)[*m_row]; }
        pointer operator->() const { return &(*m_source)[*m_row]; }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_row == other.m_row; }

    private:
        const QList<Issue> *m_source = nullptr;
        QList<int>::const_iterator m_row;
    };

    IssueSlice() = default;
    // rows index into source.
    IssueSlice(QList<Issue> source, QList<int> rows);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Issue &at(qsizetype index) const { return m_source[m_rows[index]]; }
    const Issue &operator[](qsizetype index) const { return at(index); }
    const_iterator begin() const { return const_iterator(&m_source, m_rows.cbegin()); }
    const_iterator end() const { return const_iterator(&m_source, m_rows.cend()); }

    QList<Issue> toList() const;
    QStringList keys() const;

    // Equal when both hold equal issues in the same order, wherever they come from.
    bool operator==(const IssueSlice &other) const;

private:
    QList<Issue> m_source;
    QList<int> m_rows;
};

size_t qHash(const IssueSlice &slice, size_t seed = 0);
