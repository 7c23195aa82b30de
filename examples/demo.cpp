// demo.cpp : carnet de stock d'un petit atelier, exemple des marqueurs de Brevoli
//
// Ce fichier se compile tel quel (g++ -std=c++20 demo.cpp). Il montre ce que Brevoli fait
// d'une source : "////" seul sur sa ligne force un saut de page, les lignes entre "//--" et
// "//++" ne sont pas imprimées, les tabulations deviennent des espaces tous les quatre
// caractères et les suites de lignes vides se réduisent à une seule.
//
// Les fonctions dont les accolades sont en colonne 1 sont les fonctions d'origine ; celles
// dont les accolades sont indentées ont été modifiées. La commande « Ne pas imprimer les
// fonctions non-modifiées » ne garde que ces dernières.

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

////////////////////////////////////////////////////////////////////////////////
// Les types du carnet : articles, mouvements et inventaire

namespace stock
{

// Un article en stock : sa référence, son libellé, sa quantité et son prix unitaire.
class CArticle
{
public:
    CArticle() = default;
    CArticle(std::string strReference, std::string strLabel, int nQuantity, double dPrice);

    const std::string& Reference() const { return m_strReference; }
    const std::string& Label() const { return m_strLabel; }
    int Quantity() const { return m_nQuantity; }
    double Price() const { return m_dPrice; }
    double Value() const;

    void Receive(int nCount);
    bool Issue(int nCount);
    void Reprice(double dPrice);

private:
    std::string m_strReference;
    std::string m_strLabel;
    int m_nQuantity = 0;
    double m_dPrice = 0.0;
};

// Un mouvement du journal : entrée (quantité positive) ou sortie (négative).
class CMovement
{
public:
    std::string m_strReference;
    int m_nDelta;
    std::string m_strNote;
};

// L'inventaire : les articles par référence et le journal des mouvements.
class CInventory
{
public:
    bool Add(const CArticle& article);
    bool Apply(const CMovement& movement);
    const CArticle* Find(const std::string& strReference) const;
    double TotalValue() const;
    std::vector<const CArticle*> BelowThreshold(int nThreshold) const;
    std::string Report() const;
    std::size_t JournalSize() const { return m_journal.size(); }

private:
    std::map<std::string, CArticle> m_articles;
    std::vector<CMovement> m_journal;
};

} // namespace stock


/******************************************************************************
 * Fonctions membres de CArticle
 ******************************************************************************/

stock::CArticle::CArticle(std::string strReference, std::string strLabel, int nQuantity,
                          double dPrice)
    : m_strReference(std::move(strReference)), m_strLabel(std::move(strLabel)),
      m_nQuantity(nQuantity), m_dPrice(dPrice)
{
}

// Valeur du stock de l'article au prix unitaire courant.
double stock::CArticle::Value() const
{
	return m_nQuantity * m_dPrice;
}

// Entrée en stock : la quantité reçue s'ajoute, une quantité négative est ignorée.
void stock::CArticle::Receive(int nCount)
    {
    if (nCount > 0)
        m_nQuantity += nCount;
    }

// Sortie de stock : refusée quand elle dépasserait la quantité disponible.
bool stock::CArticle::Issue(int nCount)
{
	if (nCount <= 0 || nCount > m_nQuantity)
		return false;
	m_nQuantity -= nCount;
	return true;
}



// Nouveau prix unitaire ; un prix négatif est ramené à zéro.
void stock::CArticle::Reprice(double dPrice)
{
	m_dPrice = std::max(0.0, dPrice);
}

//--
// Ancienne version de Reprice, gardée pour mémoire : elle arrondissait au centime
// et acceptait les prix négatifs.
//
// void stock::CArticle::Reprice(double dPrice)
// {
// 	m_dPrice = static_cast<long>(dPrice * 100 + 0.5) / 100.0;
// }
//++

////////////////////////////////////////////////////////////////////////////////
// Fonctions membres de CInventory

// Ajoute un article ; une référence déjà connue est refusée.
bool stock::CInventory::Add(const CArticle& article)
{
	return m_articles.emplace(article.Reference(), article).second;
}

// Applique un mouvement et l'inscrit au journal ; un mouvement impossible n'est pas inscrit.
bool stock::CInventory::Apply(const CMovement& movement)
    {
    auto it = m_articles.find(movement.m_strReference);
    if (it == m_articles.end())
        return false;
    bool bDone = true;
    if (movement.m_nDelta >= 0)
        it->second.Receive(movement.m_nDelta);
    else
        bDone = it->second.Issue(-movement.m_nDelta);
    if (bDone)
        m_journal.push_back(movement);
    return bDone;
    }

// Cherche un article par sa référence ; rend nullptr quand il n'existe pas.
const stock::CArticle* stock::CInventory::Find(const std::string& strReference) const
{
	auto it = m_articles.find(strReference);
	return it == m_articles.end() ? nullptr : &it->second;
}

// Valeur totale du stock.
double stock::CInventory::TotalValue() const
{
	return std::accumulate(m_articles.begin(), m_articles.end(), 0.0,
	                       [](double dSum, const auto& entry)
	                       { return dSum + entry.second.Value(); });
}

// Les articles dont la quantité est inférieure au seuil, du plus bas au plus haut.
std::vector<const stock::CArticle*> stock::CInventory::BelowThreshold(int nThreshold) const
    {
    std::vector<const CArticle*> low;
    for (const auto& [strReference, article] : m_articles)
        {
        if (article.Quantity() < nThreshold)
            low.push_back(&article);
        }
    std::sort(low.begin(), low.end(),
              [](const CArticle* pA, const CArticle* pB) { return pA->Quantity() < pB->Quantity(); });
    return low;
    }

////

/******************************************************************************
 * Le rapport imprimé
 ******************************************************************************/

// Une ligne du rapport : référence, libellé, quantité, prix et valeur, en colonnes.
static std::string FormatLine(const stock::CArticle& article)
{
	std::ostringstream line;
	line << std::left << std::setw(10) << article.Reference()
	     << std::setw(28) << article.Label()
	     << std::right << std::setw(6) << article.Quantity()
	     << std::setw(10) << std::fixed << std::setprecision(2) << article.Price()
	     << std::setw(12) << article.Value();
	return line.str();
}

// Le rapport complet : une ligne par article, puis le total et les articles à commander.
std::string stock::CInventory::Report() const
    {
    std::ostringstream report;
    report << "Référence Libellé                     Qté      Prix      Valeur\n";
    for (const auto& entry : m_articles)
        report << FormatLine(entry.second) << '\n';
    report << "\nValeur totale : " << std::fixed << std::setprecision(2) << TotalValue() << '\n';

    const auto low = BelowThreshold(5);
    if (!low.empty())
        {
        report << "À commander :";
        for (const CArticle* pArticle : low)
            report << ' ' << pArticle->Reference();
        report << '\n';
        }
    return report.str();
    }

////////////////////////////////////////////////////////////////////////////////
// Lecture des mouvements

namespace
{

// Découpe une ligne "REF;+12;note" en mouvement ; rend false quand la ligne est mal formée.
bool ParseMovement(const std::string& strLine, stock::CMovement& movement)
{
	const std::size_t nFirst = strLine.find(';');
	if (nFirst == std::string::npos)
		return false;
	const std::size_t nSecond = strLine.find(';', nFirst + 1);
	movement.m_strReference = strLine.substr(0, nFirst);
	try
	{
		movement.m_nDelta = std::stoi(strLine.substr(nFirst + 1, nSecond - nFirst - 1));
	}
	catch (const std::exception&)
	{
		return false;
	}
	movement.m_strNote = nSecond == std::string::npos ? std::string() : strLine.substr(nSecond + 1);
	return !movement.m_strReference.empty();
}

// Le stock de départ de l'atelier.
std::vector<stock::CArticle> StartingStock()
{
	return {
	    {"VIS-M4", "Vis M4 x 20, boîte de 100", 12, 4.80},
	    {"VIS-M6", "Vis M6 x 30, boîte de 50", 3, 6.15},
	    {"ECR-M4", "Écrous M4, boîte de 100", 9, 3.20},
	    {"RON-M6", "Rondelles M6, boîte de 200", 2, 2.95},
	    {"CHV-8", "Chevilles 8 mm, sachet de 25", 15, 3.60},
	    {"COL-PU", "Colle polyuréthane 300 ml", 4, 11.90},
	    {"PAP-120", "Papier abrasif grain 120", 40, 0.85},
	    {"PAP-240", "Papier abrasif grain 240", 25, 0.85},
	};
}

// Les mouvements de la semaine, tels que le magasinier les a saisis.
const char* const kMovements[] = {
	"VIS-M4;-4;chantier Dupont",
	"VIS-M6;+20;livraison Quincaillerie du Centre",
	"RON-M6;-5;refusé : stock insuffisant",
	"COL-PU;-1;réparation établi",
	"PAP-120;-12;ponçage portes",
	"CHV-8;x;saisie illisible",
	"ECR-M4;-3;chantier Dupont",
};

} // namespace

////

/******************************************************************************
 * Programme principal
 ******************************************************************************/

// Construit l'inventaire, applique les mouvements et imprime le rapport.
int main()
    {
    stock::CInventory inventory;
    for (const stock::CArticle& article : StartingStock())
        inventory.Add(article);

    int nRejected = 0;
    for (const char* pszLine : kMovements)
        {
        stock::CMovement movement;
        if (!ParseMovement(pszLine, movement) || !inventory.Apply(movement))
            {
            std::fprintf(stderr, "Mouvement refusé : %s\n", pszLine);
            ++nRejected;
            }
        }

    std::cout << inventory.Report();
    std::cout << inventory.JournalSize() << " mouvements inscrits, " << nRejected
              << " refusés.\n";
    return nRejected == 0 ? 0 : 1;
    }
